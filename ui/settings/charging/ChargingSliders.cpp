/*
 * Builds the slider blocks for the charge limit, the sailing threshold and the heat threshold, and
 * keeps them in step with the charging service. One constructor lays out the three kinds from a
 * SliderSetup, and kind_ then decides which setting is read and written. No copy of the value is
 * kept here: the slider's getter and the badge both go through storedValue(). A drag runs write(),
 * which calls the service's setter and then refresh(), while a change signalled by the service
 * reaches refresh() directly. The builder functions decide whether a block exists and supply its
 * range.
 */
#include "ui/settings/charging/ChargingSliders.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/charging/ChargingStatusRules.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace charging;
using namespace battery;

namespace chargingpage {

namespace {

// The value badge: the stored value on a tinted rounded rectangle with a tinted outline. The large one belongs to
// the charge limit, the small one to the thresholds.
CapsuleBadge* valueBadge(SystemColor color, bool large, QWidget* parent)
{
    const CapsuleBadge::Look look =
        large ? CapsuleBadge::Look{systemFont(13, FontWeight::semibold, FontDesign::monospaced),
                                   QMargins(8, 2, 8, 2),
                                   CapsuleBadge::Corners::continuous,
                                   6,
                                   0.12,
                                   0.35,
                                   0.8}
              : CapsuleBadge::Look{systemFont(12, FontWeight::semibold, FontDesign::monospaced),
                                   QMargins(6, 1, 6, 1),
                                   CapsuleBadge::Corners::continuous,
                                   4,
                                   0.15,
                                   0.40,
                                   0.7};
    // The badge starts with an empty text; the constructor of the section fills it through its
    // closing refresh().
    auto* badge = new CapsuleBadge(QString(), look, color, parent);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextSystemColor(badge, color);
    return badge;
}

// Picks the texts, colour, step and badge format for a kind. `nativeLimit` matters to the charge
// limit alone. The heat case leaves the switch and is answered by the last return, so the function
// ends in a return whatever the kind.
SliderSetup setupFor(ChargingSliderSection::Kind kind, bool nativeLimit)
{
    switch (kind) {
    case ChargingSliderSection::Kind::limit:
        return limitSliderSetup(nativeLimit);
    case ChargingSliderSection::Kind::sailingThreshold:
        return sailingThresholdSliderSetup();
    case ChargingSliderSection::Kind::heatThreshold:
        break;
    }
    return heatThresholdSliderSetup();
}

} // namespace

// `lower` and `upper` become the slider's range in place of the bounds in the setup, while the
// step, colour and texts do come from the setup. `battery` may be null; the temperature text is
// then left alone.
ChargingSliderSection::ChargingSliderSection(Kind kind, ChargingService& service, const BatteryService* battery,
                                             bool nativeLimit, double lower, double upper, QWidget* parent)
    : QWidget(parent), kind_(kind), service_(service), battery_(battery)
{
    const SliderSetup setup = setupFor(kind, nativeLimit);
    // Of the setup, just the badge format outlives the constructor, because refresh() needs it
    // again for each new value.
    badgeFormat_ = setup.badgeFormat;
    const bool isLimit = kind == Kind::limit;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    // The limit block has no divider and no margins, as its card insets it. The threshold blocks
    // bring their own: a divider across the top, then 16 at the sides and 12 above and below.
    if (isLimit) {
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
    } else {
        outer->addWidget(new SectionDivider(16, 0, this));
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(10);
    }
    outer->addLayout(column);

    auto* valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(6);
    title_ =
        systemColorLabel(setup.label, systemFont(isLimit ? 14 : 13, isLimit ? FontWeight::medium : FontWeight::regular),
                         SystemColor::label, this);
    title_->setObjectName(QStringLiteral("sliderTitle"));
    badge_ = valueBadge(setup.color, isLimit, this);
    badge_->setObjectName(QStringLiteral("valueBadge"));
    valueRow->addWidget(title_, 0, Qt::AlignVCenter);
    valueRow->addWidget(badge_, 0, Qt::AlignVCenter);
    // The stretch keeps the title and badge together on the left and pushes the temperature, added
    // after it, to the right edge.
    valueRow->addStretch(1);
    if (kind == Kind::heatThreshold) {
        temperature_ = systemColorLabel({}, systemFont(11), SystemColor::secondaryLabel, this);
        temperature_->setObjectName(QStringLiteral("temperature"));
        valueRow->addWidget(temperature_, 0, Qt::AlignVCenter);
    }
    column->addLayout(valueRow);

    if (isLimit) {
        hint_ = systemColorLabel(setup.hint, systemFont(12), SystemColor::secondaryLabel, this);
        hint_->setObjectName(QStringLiteral("sliderHint"));
        hint_->setWordWrap(true);
        column->addWidget(hint_);
    }

    // The slider holds no setting of its own: it reads through the first callback and delivers
    // through the second. Both capture `this`, which is sound because the slider is a child of the
    // section and is destroyed with it.
    slider_ = new ModernSlider(
        {[this] { return static_cast<double>(storedValue()); }, [this](double value) { write(value); }}, lower, upper,
        setup.step, setup.color, this);
    slider_->setObjectName(QStringLiteral("slider"));
    column->addWidget(slider_);

    auto* scale = new QHBoxLayout;
    scale->setContentsMargins(0, 0, 0, 0);
    scale->setSpacing(0);
    // A stretch goes before every label but the first, so three labels get two stretches and the
    // outer labels sit flush with the ends of the row.
    for (qsizetype i = 0; i < setup.scaleLabels.size(); ++i) {
        if (i > 0) scale->addStretch(1);
        QLabel* label = systemColorLabel(setup.scaleLabels[i], systemFont(10), SystemColor::secondaryLabel, this);
        scale->addWidget(label, 0, Qt::AlignVCenter);
        scale_.append(label);
    }
    column->addLayout(scale);

    // With `this` as the receiver, Qt drops the connection when the section is destroyed.
    connect(&service_, &ChargingService::changed, this, &ChargingSliderSection::refresh);
    // Comes last because refresh() uses badge_ and slider_ without a null check.
    refresh();
}

// Asks the service anew on every call, so a value that the service adjusted or refused shows as it
// is stored.
std::int64_t ChargingSliderSection::storedValue() const
{
    switch (kind_) {
    case Kind::limit:
        return service_.limitPercent();
    case Kind::sailingThreshold:
        return service_.sailingThresholdPercent();
    case Kind::heatThreshold:
        break;
    }
    return service_.heatThresholdCelsius();
}

void ChargingSliderSection::write(double value)
{
    // The slider delivers whole multiples of its step, so dropping the fraction loses nothing.
    const auto integer = static_cast<std::int64_t>(value);
    // The service's change handling may lead the page to rebuild its sections, this one among them.
    const QPointer<ChargingSliderSection> self(this);
    // Members are read up to the setter call and not after it, since the section may be gone once
    // the setter returns; the QPointer is null in that case.
    switch (kind_) {
    case Kind::limit:
        service_.setLimitPercent(integer);
        break;
    case Kind::sailingThreshold:
        service_.setSailingThresholdPercent(integer);
        break;
    case Kind::heatThreshold:
        service_.setHeatThresholdCelsius(integer);
        break;
    }
    // A value the service refused or already had publishes nothing; the thumb goes back to the stored value.
    if (self) refresh();
}

// Serves as the slot for the service's and the battery's signals and as the last step of write().
// It changes no setting, so it cannot set off another round of changes.
void ChargingSliderSection::refresh()
{
    // valueBadgeText() looks at nothing but badgeFormat, so an otherwise default setup is enough
    // here.
    SliderSetup setup;
    setup.badgeFormat = badgeFormat_;
    badge_->setText(valueBadgeText(setup, storedValue()));
    // temperature_ exists in the heat block alone, and battery_ is null for the other two kinds.
    if (temperature_ && battery_) temperature_->setText(temperatureText(battery_->temperature()));
    // Schedules a repaint; the thumb's position comes from the getter passed in the constructor.
    slider_->update();
}

ChargingSliderSection* limitSliderSection(ChargingService& service, bool nativeLimit, std::int64_t lower,
                                          std::int64_t upper, QWidget* parent)
{
    return new ChargingSliderSection(ChargingSliderSection::Kind::limit, service, nullptr, nativeLimit,
                                     static_cast<double>(lower), static_cast<double>(upper), parent);
}

ChargingSliderSection* sailingThresholdSection(ChargingService& service, QWidget* parent)
{
    // Callers must be ready for null. The mode is tested once, at build time, so the block does
    // not appear or vanish by itself when the mode is switched.
    if (!service.sailingModeEnabled()) return nullptr;
    const SliderSetup setup = sailingThresholdSliderSetup();
    return new ChargingSliderSection(ChargingSliderSection::Kind::sailingThreshold, service, nullptr, false,
                                     setup.lower, setup.upper, parent);
}

ChargingSliderSection* heatThresholdSection(ChargingService& service, const BatteryService& battery, QWidget* parent)
{
    if (!service.heatProtectionEnabled()) return nullptr;
    const SliderSetup setup = heatThresholdSliderSetup();
    auto* section = new ChargingSliderSection(ChargingSliderSection::Kind::heatThreshold, service, &battery, false,
                                              setup.lower, setup.upper, parent);
    // The temperature comes from the battery service, so the charging service's signal alone would
    // not keep it current. The first reading is already shown, as the constructor ended with
    // refresh().
    QObject::connect(&battery, &BatteryService::temperatureChanged, section, &ChargingSliderSection::refresh);
    return section;
}

} // namespace chargingpage
