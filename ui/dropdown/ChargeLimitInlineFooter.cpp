/*
 * Draws the charge-limit strip and handles its two clicks. Service changes and palette changes
 * lead to render, which takes fresh Inputs and pushes them into the state line and the override
 * row; both paint themselves from what they were last given. Clicks go the other way: the state
 * line stores a request for the Charging page and opens Settings, while the override row flips the
 * flag in the charging service. The switch is not moved by the click itself but by the render that
 * follows the service's change. The child widgets have to exist before the first render, which is
 * why the constructor ends with it.
 */
#include "ui/dropdown/ChargeLimitInlineFooter.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SymbolReplacement.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace charging;
using namespace battery;
namespace dropdown {

using namespace chargelimitfooter;
using namespace kit;

namespace {

QColor primary(ColorScheme scheme, double opacity)
{
    return withOpacity(systemColor(SystemColor::label, scheme), opacity);
}

QColor secondary(ColorScheme scheme, double opacity)
{
    return withOpacity(systemColor(SystemColor::secondaryLabel, scheme), opacity);
}

void drawText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text)
{
    painter.setFont(font);
    painter.setPen(color);
    // The half point of slack keeps a text from being elided through rounding when its rectangle
    // was measured to exactly the text's own width, as the state line's label is.
    const QString shown = QFontMetricsF(font, painter.device()).elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

qreal textWidth(const QFont& font, const QWidget* widget, const QString& text)
{
    // Measures with the widget's metrics, so that widths used for layout agree with what is later
    // painted on that widget.
    return QFontMetricsF(font, widget).horizontalAdvance(text);
}

} // namespace

// A 1-point rule across the width (after `leading` points) in the primary colour at `opacity`.
namespace chargelimitfooter {

class Hairline final : public QWidget {
public:
    Hairline(double opacity, int leading, QWidget* parent) : QWidget(parent), opacity_(opacity), leading_(leading)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so the rule needs no refresh of its own when the
        // colour scheme changes.
        painter.fillRect(QRectF(leading_, 0, width() - leading_, 1), primary(colorSchemeOf(this), opacity_));
    }

private:
    double opacity_;
    int leading_;
};

// The state line: icon, label, limit badge, "Set up" and a chevron; the whole rectangle takes the click.
class StateLine final : public QAbstractButton {
public:
    static constexpr double kHorizontal = 20;
    static constexpr double kVertical = 10;
    static constexpr double kSpacing = 8;

    explicit StateLine(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("chargeLimitStateLine"));
        // Without focus a click on the strip does not take the keyboard focus from another widget.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void set(const Inputs& in)
    {
        line_ = statusLine(in);
        badge_ = limitBadgeText(in.limitPercent);
        setUp_ = needsSetup(in);
        setToolTip(tapHint(in));
        // Painting uses line_.label; the button's own text is set as well because accessibility
        // takes a button's name from it.
        setText(line_.label);
        // The width hint depends on the label and the badge, so the layout is told to ask again.
        // The repaint is requested separately, since the tint or icon can change while the size
        // stays the same.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // The tallest of icon, label and badge sets the height, with 10 points added above and
        // below. The fixed parts of the width add up to 94 (40 + 14 + 8 + 8 + 8 + 16), to which
        // the label and badge widths are added.
        const qreal content = std::max({14.0, QFontMetricsF(labelFont(), this).height(), badgeHeight()});
        const qreal width = 2 * kHorizontal + 14 + kSpacing + textWidth(labelFont(), this, line_.label) + kSpacing +
                            badgeWidth() + kSpacing + 16;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(content + 2 * kVertical))};
    }
    // A minimum width of 0 lets the layout make the line narrower than its text; paintEvent then
    // shortens the label. The height is not allowed to shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor tint = tintColor(line_.tint, scheme);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal midY = height() / 2.0;

        // Two cursors close in on the label: x runs from the leading edge, right from the trailing
        // edge. What remains between them, less the badge, is the room for the label.
        qreal x = kHorizontal;
        SymbolProvider::shared().paintGradient(painter, QRectF(x, midY - 7, 14, 14), line_.icon,
                                               {10, FontWeight::semibold, tint});
        x += 14 + kSpacing;

        // From the trailing edge: chevron, then "Set up".
        const QFont chevronFont = systemFont(9, FontWeight::semibold);
        const SymbolStyle chevronStyle{9, FontWeight::semibold, secondary(scheme, 0.5)};
        const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.right"_sym, chevronStyle);
        qreal right = width() - kHorizontal;
        SymbolProvider::shared().paint(
            painter, QRectF(right - chevron.width(), midY - chevron.height() / 2, chevron.width(), chevron.height()),
            "chevron.right"_sym, chevronStyle);
        right -= chevron.width();
        if (setUp_) {
            const QFont font = systemFont(10, FontWeight::semibold);
            const qreal w = textWidth(font, this, setUpText());
            // The rectangle below is a point wider than the measured text, so rounding cannot cut
            // it off.
            right -= kSpacing + w;
            drawText(painter, QRectF(right, 0, w + 1, height()), font, tint, setUpText());
        }
        right -= kSpacing;

        // The label gives way first; the badge keeps its size.
        const qreal badgeW = badgeWidth();
        // With a width of 300, a chevron of 6, a badge of 40 and no "Set up", right is 266 and x
        // is 42, leaving 266 - 42 - 8 - 40 = 176 for the label. The inner max keeps the upper
        // bound from falling below 0 in a very narrow strip, as std::clamp requires bounds in
        // order.
        const qreal labelW =
            std::clamp(textWidth(labelFont(), this, line_.label), 0.0, std::max(0.0, right - x - kSpacing - badgeW));
        drawText(painter, QRectF(x, 0, labelW, height()), labelFont(), primary(scheme, 0.85), line_.label);
        x += labelW + kSpacing;

        // The badge follows the label directly instead of sitting at the trailing edge: in the
        // example above, a label 100 wide puts it at 42 + 100 + 8 = 150.
        const QRectF badge(x, midY - badgeHeight() / 2, badgeW, badgeHeight());
        painter.setPen(Qt::NoPen);
        painter.fillPath(continuousRoundedRect(badge, 4), withOpacity(tint, 0.12));
        painter.setFont(badgeFont());
        painter.setPen(tint);
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, badge_);
    }

private:
    static QFont labelFont() { return systemFont(11, FontWeight::medium); }
    static QFont badgeFont() { return systemFont(11, FontWeight::semibold, FontDesign::monospaced); }
    // The additions are the badge's padding around the text: 5 points on each side, and 1 above
    // and below.
    qreal badgeWidth() const { return textWidth(badgeFont(), this, badge_) + 10; }
    qreal badgeHeight() const { return QFontMetricsF(badgeFont(), this).height() + 2; }

    StatusLine line_;
    QString badge_;
    bool setUp_ = false;
};

// The one-time charge to 100 %: symbols, label and a switch drawn by the row; the whole rectangle takes the click.
class OverrideRow final : public QAbstractButton {
    Q_OBJECT
    // The knob's distance from the track's centre: -6 off, 6 on (a spring may pass them).
    Q_PROPERTY(qreal knobOffset READ knobOffset WRITE setKnobOffset)

public:
    static constexpr double kLeading = 10;
    static constexpr double kTrailing = 20;
    static constexpr double kVertical = 8;
    static constexpr double kSpacing = 8;
    static constexpr double kKnobTravel = 6;

    explicit OverrideRow(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("chargeLimitOverrideRow"));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        symbol_ = new SymbolReplacement(this);
    }

    void set(bool on, std::int64_t limitPercent)
    {
        setToolTip(overrideTooltip(on, limitPercent));
        setText(overrideLabel(on));
        // Runs on each render, mostly with an unchanged state. The first state and a repeated one
        // place the knob directly; only a real change slides it, for example from -6 to 6. The
        // comparison needs the old on_, so on_ is assigned further down.
        if (!known_ || on == on_) {
            knobOffset_ = on ? kKnobTravel : -kKnobTravel;
        } else {
            // The property is found by its name, so the string has to match the Q_PROPERTY above.
            // That in turn needs Q_OBJECT and the .moc include at the end of the file.
            animateProperty(this, "knobOffset", on ? kKnobTravel : -kKnobTravel, Motion::toggleSwitch());
        }
        // The battery swaps with the system's replace effect, once the row has shown a state.
        symbol_->show(overrideSymbol(on), symbolStyle(on), known_);
        // Set only after the symbol was shown, so the first state appears without the replace
        // effect.
        known_ = true;
        on_ = on;
        update();
    }

    bool isOn() const { return on_; }
    qreal knobOffset() const { return knobOffset_; }
    // Called for the steps of the animation. The value is stored unclamped, so a spring may carry
    // the knob past its resting place.
    void setKnobOffset(qreal offset)
    {
        knobOffset_ = offset;
        update();
    }

    QSize sizeHint() const override
    {
        const qreal content = std::max({14.0, QFontMetricsF(labelFont(), this).height(), 16.0});
        // The fixed parts add up to 120 and the label is added to them. The 16 in the height is
        // the switch, so the row is at least 32 high.
        const qreal width = kLeading + 12 + 12 + kSpacing + 14 + kSpacing + textWidth(labelFont(), this, text()) +
                            kSpacing + 28 + kTrailing;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(content + 2 * kVertical))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor green = tintColor(StatusTint::green, scheme);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal midY = height() / 2.0;

        // The parts start at fixed positions: arrow at 22, battery symbol at 42, label at 64.
        qreal x = kLeading + 12;
        // The arrow turned upside down: it points from the state line above into this row.
        const QRectF arrow(x, midY - 7, 12, 14);
        painter.save();
        // Flips about the arrow's own centre: move the centre to the origin, mirror the vertical
        // axis, move back. Without the moves the arrow would land outside the row, and without
        // save and restore the rest of the row would be mirrored too.
        painter.translate(arrow.center());
        painter.scale(1, -1);
        painter.translate(-arrow.center());
        SymbolProvider::shared().paint(painter, arrow, "arrow.uturn.right"_sym,
                                       {9, FontWeight::semibold, secondary(scheme, 0.4)});
        painter.restore();
        x += 12 + kSpacing;

        // Shown again with the colours of this paint, so the symbol's tint fits the current scheme
        // even if set has not run since it changed.
        symbol_->show(overrideSymbol(on_), symbolStyle(on_));
        symbol_->paint(painter, QRectF(x, midY - 7, 14, 14),
                       [](QPainter& p, const QRectF& frame, const SymbolName& name, const SymbolStyle& style) {
                           SymbolProvider::shared().paintGradient(p, frame, name, style);
                       });
        x += 14 + kSpacing;

        const QRectF track(width() - kTrailing - 28, midY - 8, 28, 16);
        drawText(painter, QRectF(x, 0, std::max(0.0, track.left() - kSpacing - x), height()), labelFont(),
                 primary(scheme, 0.7), text());

        // The track's fill follows the knob, so the colour moves with the spring.
        const qreal share = std::clamp((knobOffset_ + kKnobTravel) / (2 * kKnobTravel), 0.0, 1.0);
        const QColor off = primary(scheme, 0.15);
        const auto mix = [share](float from, float to) { return from + (to - from) * static_cast<float>(share); };
        // Alpha is mixed along with the colour, because the off colour is translucent.
        const QColor fill = QColor::fromRgbF(mix(off.redF(), green.redF()), mix(off.greenF(), green.greenF()),
                                             mix(off.blueF(), green.blueF()), mix(off.alphaF(), green.alphaF()));
        painter.fillPath(capsulePath(track), fill);
        QPainterPath knob;
        // A knob of 12 in a track of 28 by 16: switched on, its centre lies 20 from the track's
        // left edge and it covers 14 to 26, which leaves the same gap of 2 at the end as above and
        // below.
        knob.addEllipse(QRectF(track.center().x() + knobOffset_ - 6, track.center().y() - 6, 12, 12));
        paintShadow(painter, knob, {QColor(0, 0, 0, 38), 1, QPointF(0, 0.5)});
        painter.fillPath(knob, Qt::white);
    }

private:
    static QFont labelFont() { return systemFont(11, FontWeight::medium); }
    SymbolStyle symbolStyle(bool on) const
    {
        const ColorScheme scheme = colorSchemeOf(this);
        return {10, FontWeight::semibold,
                on ? tintColor(StatusTint::green, scheme) : systemColor(SystemColor::secondaryLabel, scheme)};
    }

    SymbolReplacement* symbol_ = nullptr;
    // False until the first set; it tells a first state, which is shown at once, from a change,
    // which is animated.
    bool known_ = false;
    bool on_ = false;
    qreal knobOffset_ = -kKnobTravel;
};

} // namespace chargelimitfooter

ChargeLimitInlineFooter::ChargeLimitInlineFooter(DropdownEnvironment& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("ChargeLimitInlineFooter"));
    stateLine_ = new StateLine(this);
    overrideHairline_ = new Hairline(0.05, 20, this);
    overrideRow_ = new OverrideRow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No pointer is kept to this upper rule, since it stays visible in every state; only the lower
    // one comes and goes with the override row.
    layout->addWidget(new Hairline(0.08, 0, this));
    layout->addWidget(stateLine_);
    layout->addWidget(overrideHairline_);
    layout->addWidget(overrideRow_);

    connect(stateLine_, &QAbstractButton::clicked, this, &ChargeLimitInlineFooter::openChargingSettings);
    connect(overrideRow_, &QAbstractButton::clicked, this, &ChargeLimitInlineFooter::toggleOverride);
    auto* whileShown = new WhileShown(this, [this] { render(); });
    whileShown->connect(&env_.battery, &BatteryService::changed, [this] { render(); });
    whileShown->connect(&env_.charging, &ChargingService::changed, [this] { render(); });
    // The charging settings shown here are the service's: a change from any writer ends in its changed().
    render();
}

void ChargeLimitInlineFooter::changeEvent(QEvent* event)
{
    // Inputs carries the colour scheme and the row's symbol style is built from it, so a palette
    // change needs a full render and not just a repaint.
    if (event->type() == QEvent::PaletteChange) render();
    QWidget::changeEvent(event);
}

void ChargeLimitInlineFooter::render()
{
    // Kept for inputs() only; each render replaces the whole struct, so nothing carries over from
    // the previous one.
    inputs_ = inputsFrom(env_.charging, colorSchemeOf(this));
    stateLine_->set(inputs_);
    const bool showsOverride = showsOverrideRow(inputs_);
    // Rule and row are shown and hidden together, and a hidden widget takes no space in the
    // layout, so the strip shrinks to the state line.
    overrideHairline_->setVisible(showsOverride);
    overrideRow_->setVisible(showsOverride);
    // Set even while hidden, so the row already holds the current state when it appears again.
    overrideRow_->set(inputs_.overrideActive, inputs_.limitPercent);
}

void ChargeLimitInlineFooter::openChargingSettings()
{
    // Stored before the window is opened, so the request is already in place when Settings starts
    // up. Either action may be empty and is then skipped.
    opensettingsonce::kCharging.writeTo(env_.defaults, true);
    if (env_.actions.closeKeyWindow) env_.actions.closeKeyWindow();
    if (env_.actions.openSettingsWindow) env_.actions.openSettingsWindow();
}

// Negates the service's live flag, not the copy in inputs_, so a click cannot act on a value that
// has changed since the last render.
void ChargeLimitInlineFooter::toggleOverride()
{
    // The service observes the key and runs its own override handling (forced discharge off, the toast, a fresh
    // decision).
    env_.charging.setChargeLimitOverrideActive(!env_.charging.chargeLimitOverrideActive());
}

} // namespace dropdown

#include "ChargeLimitInlineFooter.moc"
