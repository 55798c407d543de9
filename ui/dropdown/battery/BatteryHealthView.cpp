/*
 * Shows the battery's health as a percentage, a verdict, a cycle count and a coloured bar, in a
 * block that is laid out once and refilled on demand. The constructor builds the title row, the
 * figures, the bar and the advice line, then calls render() so that the block starts with content.
 * render() reads the service's values afresh and passes them through shared rule functions, so the
 * icon, the figures and the bar agree on one status. The bar keeps a copy of what render() gave it
 * and works out its fill when it paints.
 */
#include "ui/dropdown/battery/BatteryHealthView.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace dropdownbattery {

// Two 6-point capsules on each other: the track across the whole width and the fill, as wide as the health's share.
class BatteryHealthView::HealthBar final : public QWidget {
public:
    static constexpr int kHeight = 6;

    explicit HealthBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("healthBar"));
        setFixedHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Stores the values and schedules a repaint; the fill width is not stored, because it also
    // depends on the widget's current width.
    void set(bool hasHealthData, std::int64_t health, SystemColor color)
    {
        hasHealthData_ = hasHealthData;
        health_ = health;
        color_ = color;
        update();
    }
    // Computed on demand from the present width(), so a resized bar fills correctly without
    // another set().
    double fillWidth() const { return healthFillWidth(hasHealthData_, health_, width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const qreal radius = kHeight / 2.0;
        QPainterPath track;
        track.addRoundedRect(QRectF(0, 0, width(), kHeight), radius, radius);
        painter.fillPath(track, withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.2));
        const double fill = fillWidth();
        if (fill <= 0) return;
        QPainterPath filled;
        // The horizontal radius shrinks with a narrow fill while the vertical one stays 3: a fill
        // 4 wide gets radii of 2 across and 3 down, and from 6 upwards the ends are true half
        // circles.
        filled.addRoundedRect(QRectF(0, 0, fill, kHeight), std::min(radius, fill / 2), radius);
        painter.fillPath(filled, systemColor(color_, scheme));
    }

private:
    bool hasHealthData_ = false;
    std::int64_t health_ = 0;
    SystemColor color_ = SystemColor::secondaryLabel;
};

BatteryHealthView::BatteryHealthView(BatteryService& battery, QWidget* parent) : DetailBlock(battery, parent)
{
    setObjectName(QStringLiteral("BatteryHealthView"));
    const QString title = localized(QStringLiteral("Battery Health"), "Title of the dropdown's health block");
    // The symbol and colour here are placeholders until render(), at the end of the constructor,
    // sets those of the current status.
    icon_ = new SymbolGlyph("questionmark.circle.fill"_sym, {16, FontWeight::medium}, SystemColor::secondaryLabel,
                            SymbolGlyph::Fill::plain, this);
    info_ = new InfoButton("battery.100"_sym, title, healthPopoverText(), this);
    addTitleRow(icon_, title, info_);

    auto* values = new QHBoxLayout;
    values->setSpacing(8);
    percent_ = makeLabel("healthPercent", systemFont(24, FontWeight::bold, FontDesign::rounded));
    values->addWidget(percent_, 0, Qt::AlignVCenter);
    label_ = makeLabel("healthLabel", systemFont(12, FontWeight::medium));
    values->addWidget(label_, 0, Qt::AlignVCenter);
    values->addStretch(1);
    auto* cycleColumn = new QVBoxLayout;
    cycleColumn->setSpacing(2);
    cycles_ = makeLabel("cycleCount", systemFont(12, FontWeight::semibold, FontDesign::monospaced));
    cycles_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    cycleColumn->addWidget(cycles_, 0, Qt::AlignTrailing);
    cyclesCaption_ = makeLabel("cycleCaption", systemFont(9));
    cyclesCaption_->setText(
        localized(QStringLiteral("Cycle Count"), "Caption of the charge cycle count in the dropdown"));
    cycleColumn->addWidget(cyclesCaption_, 0, Qt::AlignTrailing);
    values->addLayout(cycleColumn);
    column()->addLayout(values);

    bar_ = new HealthBar(this);
    column()->addWidget(bar_);

    advice_ = makeLabel("healthAdvice", systemFont(10, FontWeight::medium));
    advice_->setWordWrap(true);
    advice_->setContentsMargins(0, 4, 0, 0);
    column()->addWidget(advice_);
    // Has to come last, since render() writes to the labels, the icon and the bar without null
    // checks.
    render();
}

// Takes the availability flag and the health value once and hands the same pair to each rule, so
// the percentage, verdict, bar and advice cannot disagree within one pass. Colours are resolved
// again here because they depend on the current appearance.
void BatteryHealthView::render()
{
    const bool has = battery_.hasHealthData();
    const std::int64_t health = battery_.batteryHealth();
    const DetailStatus status = healthStatus(has, health);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor tint = systemColor(status.color, scheme);

    icon_->setSymbol(status.icon);
    icon_->setColor(status.color);
    percent_->setText(healthPercentText(has, health));
    setLabelColor(percent_, tint);
    label_->setText(status.label);
    setLabelColor(label_, tint);
    cycles_->setText(cycleCountText(battery_.cycleCount()));
    setLabelColor(cycles_, systemColor(SystemColor::label, scheme));
    setLabelColor(cyclesCaption_, secondaryTextColor(0.6));
    bar_->set(has, health, status.color);
    const QString advice = healthAdviceLine(has, health);
    advice_->setText(advice);
    setLabelColor(advice_, secondaryTextColor(0.65));
    // An empty advice line is hidden rather than left blank, so the layout gives it neither height
    // nor spacing.
    advice_->setVisible(!advice.isEmpty());
}

} // namespace dropdownbattery
