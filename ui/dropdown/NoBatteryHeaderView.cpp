/*
 * Draws the header shown in place of battery details, and opens or closes its explanatory
 * paragraph. A click on the capsule merely writes the stored setting; the setting's observer then
 * calls setExpanded, so clicks and outside writes take the same path. Opening drives an animated
 * share from 0 to 1, which reveal turns into the paragraph's height limit and opacity, while
 * closing jumps straight to the resting state. Colours are derived from the current colour scheme
 * and refreshed when the palette changes.
 */
#include "ui/dropdown/NoBatteryHeaderView.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace dropdown {

namespace {

constexpr double kCapsulePointSize = 10.5;
// The capsule's text may shrink from 10.5 to 8.925 points before it is cut.
constexpr double kMinimumTextScale = 0.85;
constexpr int kCapsuleHorizontalPadding = 8;
constexpr int kCapsuleVerticalPadding = 4;
constexpr int kCapsuleSpacing = 4;

QFont capsuleFont(double pointSize = kCapsulePointSize)
{
    return systemFont(pointSize, FontWeight::medium);
}

QString capsuleText()
{
    return localized(QStringLiteral("No built-in battery"), "Dropdown header title on desktop Macs without a battery");
}

void setTextColor(QLabel* label, const QColor& color)
{
    // The label's own palette is copied and one role replaced, so its other colours stay as they
    // were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The application's icon, drawn smoothly into its square.
class AppIcon final : public QWidget {
public:
    explicit AppIcon(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("appIcon"));
        setFixedSize(NoBatteryHeaderView::kIconSize, NoBatteryHeaderView::kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paintApplicationIcon(painter, rect());
    }
};

} // namespace

NoBatteryCapsuleLook noBatteryCapsuleLook(bool isExpanded, ColorScheme scheme)
{
    const QColor primary = systemColor(SystemColor::label, scheme);
    const bool light = scheme == ColorScheme::light;
    // Light mode uses the label colour at 65% for the text and 6% for the fill; any other scheme
    // uses the secondary label colour and a 10% fill. The symbol's green is the same in both.
    return {isExpanded ? "info.circle.fill"_sym : "info.circle"_sym, colorFromHex(u"04BB66"),
            light ? withOpacity(primary, 0.65) : systemColor(SystemColor::secondaryLabel, scheme),
            withOpacity(primary, light ? 0.06 : 0.1)};
}

FittedLine fitLine(const QString& text, double pointSize, FontWeight weight, qreal width, double minimumScale)
{
    // With a natural width of 100 and 90 available, 10.5 points becomes 9.45. With 50 available
    // the ratio 0.5 is held at the minimum, say 0.85, giving 8.925 points, and the text is then
    // elided. Text that fits returns before the division, so for a width of zero or more the
    // natural width is never zero there.
    const qreal natural = QFontMetricsF(systemFont(pointSize, weight)).horizontalAdvance(text);
    if (natural <= width) return {pointSize, text};
    const double scaled = pointSize * std::max(minimumScale, width / natural);
    return {scaled, QFontMetricsF(systemFont(scaled, weight)).elidedText(text, Qt::ElideRight, width)};
}

// The "No built-in battery" button: its text and the info symbol on a faint capsule.
class NoBatteryHeaderView::Capsule final : public QAbstractButton {
public:
    explicit Capsule(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("capsule"));
        setText(capsuleText());
        setToolTip(NoBatteryHeaderView::explainerText());
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setExpanded(bool expanded)
    {
        // A repaint is enough: the size hints do not depend on the state, because symbolSize makes
        // room for either symbol.
        expanded_ = expanded;
        update();
    }
    NoBatteryCapsuleLook look() const { return noBatteryCapsuleLook(expanded_, colorSchemeOf(this)); }

    QSize sizeHint() const override { return sizeFor(QFontMetricsF(capsuleFont()).horizontalAdvance(text())); }
    QSize minimumSizeHint() const override
    {
        // The least width has room for just an ellipsis beside the symbol, so a layout short of
        // space can squeeze the capsule and leave fitLine to shorten the text.
        return sizeFor(QFontMetricsF(capsuleFont()).horizontalAdvance(QStringLiteral("…")));
    }
    // Only the capsule takes clicks, not the corners outside it.
    bool hitButton(const QPoint& position) const override { return capsulePath(rect()).contains(position); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const NoBatteryCapsuleLook shown = look();
        painter.setPen(Qt::NoPen);
        painter.setBrush(shown.fill);
        painter.drawPath(capsulePath(rect()));

        const QSizeF symbol = symbolSize();
        // The text gets what the paddings, the gap and the symbol leave: a capsule 140 wide with a
        // symbol 12 wide has 140 - 16 - 4 - 12 = 108. The floor of 0 keeps a very narrow capsule
        // from passing a negative width to fitLine.
        const qreal textWidth =
            std::max<qreal>(0, width() - 2 * kCapsuleHorizontalPadding - kCapsuleSpacing - symbol.width());
        const FittedLine line = fitLine(text(), kCapsulePointSize, FontWeight::medium, textWidth, kMinimumTextScale);
        painter.setFont(capsuleFont(line.pointSize));
        painter.setPen(shown.textColor);
        const QRectF textRect(kCapsuleHorizontalPadding, 0, textWidth, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
        const qreal drawnWidth = QFontMetricsF(capsuleFont(line.pointSize)).horizontalAdvance(line.text);
        // The symbol follows the text as drawn, not the whole text area, so shrunk or elided text
        // leaves no hole before it. The minimum keeps it inside the capsule should the drawn text
        // measure wider than its area.
        const QRectF symbolRect(kCapsuleHorizontalPadding + std::min(drawnWidth, textWidth) + kCapsuleSpacing,
                                (height() - symbol.height()) / 2.0, symbol.width(), symbol.height());
        SymbolProvider::shared().paint(painter, symbolRect, shown.symbol,
                                       {kCapsulePointSize, FontWeight::medium, shown.symbolColor});
    }
    void changeEvent(QEvent* event) override
    {
        // The look is worked out at paint time from the colour scheme, so a new palette needs a
        // repaint and nothing has to be updated first.
        if (event->type() == QEvent::PaletteChange) update();
        QAbstractButton::changeEvent(event);
    }

private:
    QSizeF symbolSize() const
    {
        // Both states take the same room, so the capsule does not jump when it flips.
        const SymbolStyle style{kCapsulePointSize, FontWeight::medium};
        const QSizeF open = SymbolProvider::shared().naturalSize("info.circle.fill"_sym, style);
        const QSizeF closed = SymbolProvider::shared().naturalSize("info.circle"_sym, style);
        return {std::max(open.width(), closed.width()), std::max(open.height(), closed.height())};
    }
    QSize sizeFor(qreal textWidth) const
    {
        const QSizeF symbol = symbolSize();
        const qreal width = 2 * kCapsuleHorizontalPadding + textWidth + kCapsuleSpacing + symbol.width();
        const qreal content = std::max(QFontMetricsF(capsuleFont()).height(), symbol.height());
        // Rounded up, because a capsule even a fraction of a point too narrow would make fitLine
        // shrink the text.
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(content + 2 * kCapsuleVerticalPadding))};
    }

    bool expanded_ = false;
};

QString NoBatteryHeaderView::explainerText()
{
    return localized(QStringLiteral("This Mac runs on wall power. Ambrel keeps an eye on the batteries of your "
                                    "connected devices below."),
                     "Dropdown header subtitle on desktop Macs without a battery");
}

NoBatteryHeaderView::NoBatteryHeaderView(platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), expandedSetting_(defaults, kExpanded)
{
    setObjectName(QStringLiteral("NoBatteryHeaderView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    name_ = new QLabel(QStringLiteral("Ambrel"), this);
    name_->setObjectName(QStringLiteral("appName"));
    name_->setFont(systemFont(15, FontWeight::semibold));
    capsule_ = new Capsule(this);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 0);
    row->setSpacing(10);
    row->addWidget(new AppIcon(this));
    row->addWidget(name_);
    // A flexible space of at least 6 points, with the row's spacing on both of its sides (Qt adds none around
    // spacer items).
    row->addItem(new QSpacerItem(6 + 2 * row->spacing(), 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(capsule_);

    explainer_ = new QLabel(explainerText(), this);
    explainer_->setObjectName(QStringLiteral("explainer"));
    explainer_->setFont(systemFont(11));
    explainer_->setWordWrap(true);
    explainer_->setContentsMargins(4, 6, 4, 0);
    explainer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // While the height grows the text is uncovered from its first line down.
    explainer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explainerOpacity_ = new QGraphicsOpacityEffect(explainer_);
    explainerOpacity_->setEnabled(false);
    explainer_->setGraphicsEffect(explainerOpacity_);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 6);
    stack->setSpacing(0);
    stack->addLayout(row);
    stack->addWidget(explainer_);

    // The click changes neither expanded_ nor the widgets; both follow from the observer below,
    // which keeps the view in step with the stored value.
    connect(capsule_, &QAbstractButton::clicked, this, [this] { expandedSetting_.set(!expanded_); });
    // observer_ is declared last in the class and is therefore destroyed first, while the members
    // its callback uses still exist.
    observer_ = expandedSetting_.onChange([this](bool, bool now) { setExpanded(now); });
    revealed_.onChange([this](double share) { reveal(share); });

    // The stored state is applied directly and not through setExpanded, which would animate the
    // opening of a header that starts out open.
    expanded_ = expandedSetting_.get();
    capsule_->setExpanded(expanded_);
    explainer_->setVisible(expanded_);
    applyColors();
}

NoBatteryHeaderView::~NoBatteryHeaderView() = default;

void NoBatteryHeaderView::setExpanded(bool expanded)
{
    // A notification that repeats the current state must not restart the fade or replay the
    // opening.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    capsule_->setExpanded(expanded);
    if (expanded) {
        // The effect is on only while the text fades in: at rest it costs an offscreen pass on every paint.
        explainerOpacity_->setEnabled(true);
        // The share goes to 0 before the label is made visible, so the explainer starts with no
        // height and does not flash at full size.
        revealed_.set(0);
        explainer_->setVisible(true);
        // An opening cut short by a close ends below 1, and the close has already put everything at rest.
        revealed_.animateTo(1, Motion::sectionExpand(), [this] {
            // The limit is lifted once the text is open; left in place, it would cut the text off
            // if a narrower header later wrapped it onto more lines.
            explainer_->setMaximumHeight(QWIDGETSIZE_MAX);
            explainerOpacity_->setEnabled(false);
        });
    } else {
        // Closing is not animated: the text and its height go at once, and an opening still running stops.
        revealed_.set(1);
        // This has to follow the jump to 1, since reveal leaves the height limited to the one for
        // the present width.
        explainer_->setMaximumHeight(QWIDGETSIZE_MAX);
        explainerOpacity_->setEnabled(false);
        explainer_->setVisible(false);
    }
}

void NoBatteryHeaderView::reveal(double share)
{
    // The spring may overshoot, so the opacity is held within 0 and 1 while the height limit below
    // may pass the full height.
    explainerOpacity_->setOpacity(std::clamp(share, 0.0, 1.0));
    // The explainer spans the header, so its full height is the one for the header's width.
    const int full = explainer_->heightForWidth(width() > 0 ? width() : sizeHint().width());
    // With a full height of 40, a share of 0.5 limits the label to 20 and a share of 1.05 to 42.
    // Before the first layout the width is 0, and the size hint's width stands in for it.
    explainer_->setMaximumHeight(std::max(0, static_cast<int>(std::ceil(full * std::max(share, 0.0)))));
}

void NoBatteryHeaderView::applyColors()
{
    // Setting the labels' palettes sends the change event to the labels and not to this view, so
    // calling this from changeEvent does not loop.
    const ColorScheme scheme = colorSchemeOf(this);
    setTextColor(name_, systemColor(SystemColor::label, scheme));
    setTextColor(explainer_, systemColor(SystemColor::secondaryLabel, scheme));
}

void NoBatteryHeaderView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) applyColors();
    QWidget::changeEvent(event);
}

} // namespace dropdown
