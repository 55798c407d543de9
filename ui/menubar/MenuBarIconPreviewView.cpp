/*
 * Draws a sample menu-bar icon for given settings, either the logo or a battery glyph in a fixed
 * state. sample() turns the inputs and a colour scheme into a configured icon value, and
 * paintSample draws it. The widget's paintEvent and the off-screen render() both go through
 * paintSample, so they share one drawing path. sizeHint() calls sample() too, because the glyph's
 * size comes from the same inputs.
 */
#include "ui/menubar/MenuBarIconPreviewView.h"

#include "ui/kit/Canvas.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace menubar {

namespace {

// The sample battery glyph's natural size, before the preview scales it down.
QSizeF batteryNaturalSize(const BatteryIconView& icon)
{
    return {icon.iconWidth(), icon.iconHeight()};
}

void paintSample(QPainter& painter, const MenuBarIconPreviewView::Inputs& inputs, ColorScheme scheme,
                 const QRectF& frame)
{
    const auto sample = MenuBarIconPreviewView::sample(inputs, scheme);
    if (const auto* logo = std::get_if<StaticLogoIconView>(&sample)) {
        logo->paint(painter, frame);
        return;
    }
    const BatteryIconView& icon = std::get<BatteryIconView>(sample);
    painter.save();
    const QPointF centre = frame.center();
    // The transforms apply to a point in reverse order: centre to origin, scale, then back. With
    // the centre at x = 16, a point at 26 lands on 16 + 10 × 0.7 = 23, and the centre itself stays
    // put.
    painter.translate(centre);
    painter.scale(MenuBarIconPreviewView::kBatteryScale, MenuBarIconPreviewView::kBatteryScale);
    painter.translate(-centre);
    // The glyph is centred on the box's centre at its full size, then the scale shrinks it about that centre.
    const QSizeF natural = batteryNaturalSize(icon) + QSizeF(4, 4);
    // The 4 added to the natural size leaves 2 on each side of the glyph, 1.4 once scaled.
    icon.paint(painter, QRectF(centre.x() - natural.width() / 2, centre.y() - natural.height() / 2, natural.width(),
                               natural.height()));
    painter.restore();
}

} // namespace

MenuBarIconPreviewView::MenuBarIconPreviewView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(inputs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuBarIconPreviewView::setInputs(Inputs inputs)
{
    if (inputs == inputs_) return;
    // Taken before inputs_ is replaced, because sizeHint() reads inputs_. The layout is then
    // disturbed only if the size really differs, not for a mere colour change.
    const QSize before = sizeHint();
    inputs_ = inputs;
    if (sizeHint() != before) updateGeometry();
    update();
}

std::variant<BatteryIconView, StaticLogoIconView> MenuBarIconPreviewView::sample(const Inputs& inputs,
                                                                                 ColorScheme scheme)
{
    if (inputs.iconType == MenuBarIconType::staticLogo) {
        StaticLogoIconView logo;
        logo.iconSize = kLogoIconSize;
        logo.logoColor = inputs.logoColor == StaticLogoColor::automatic ? StaticLogoColor::white : inputs.logoColor;
        return logo;
    }
    BatteryIconView icon;
    icon.colorScheme = scheme;
    // The level lies above both thresholds set below and the charging, discharging and low-power
    // flags are off, so the sample does not depend on the machine's real battery.
    icon.batteryLevel = kSampleLevel;
    icon.isCharging = false;
    icon.isDischarging = false;
    icon.isLowPowerMode = false;
    icon.criticalThreshold = 10;
    icon.warningThreshold = 20;
    icon.style = inputs.iconType;
    icon.appearance =
        inputs.appearance == BatteryIconAppearance::automatic ? BatteryIconAppearance::light : inputs.appearance;
    icon.timeRemaining = std::nullopt;
    icon.showTimeInsteadOfPercentage = false;
    icon.showTimeAndPercentage = false;
    icon.useStatusColors = inputs.useStatusColors;
    icon.showText = inputs.showText;
    icon.renderForTemplate = false;
    icon.scale = inputs.scale;
    icon.heightScale = inputs.heightScale;
    icon.templateRasterSize = std::nullopt;
    return icon;
}

QImage MenuBarIconPreviewView::render(const Inputs& inputs, ColorScheme scheme, QSizeF size, qreal devicePixelRatio)
{
    // The lambda borrows inputs by reference, so it must not be kept beyond this call.
    return renderCanvas(size, devicePixelRatio, [&inputs, scheme](QPainter& painter, const QRectF& frame) {
        paintSample(painter, inputs, scheme, frame);
    });
}

QSize MenuBarIconPreviewView::sizeHint() const
{
    double width = kBoxSide;
    double height = kBoxSide;
    const auto drawn = sample(inputs_, colorSchemeOf(this));
    if (const auto* icon = std::get_if<BatteryIconView>(&drawn)) {
        // Text beside a large glyph can reach past the box; the widget widens so nothing is cut.
        const QSizeF natural = batteryNaturalSize(*icon) * kBatteryScale;
        // Rounds up and leaves 1 point on each side, never going below the box. A natural width of
        // 51 scales to 35.7 and gives 36 + 2 = 38, while 41 scales to 28.7, gives 31 and stays at
        // 32.
        width = std::max(width, std::ceil(natural.width()) + 2);
        height = std::max(height, std::ceil(natural.height()) + 2);
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

void MenuBarIconPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Placed from the widget's centre, not its corner, since the widget may be wider than the box:
    // at width 38 the box starts at 19 - 16 = 3.
    const QRectF box(centre.x() - kBoxSide / 2, centre.y() - kBoxSide / 2, kBoxSide, kBoxSide);
    paintSample(painter, inputs_, colorSchemeOf(this), box);
}

void MenuBarIconPreviewView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace menubar
