/*
 * Turns a snapshot of battery state, settings and pinned devices into the picture shown in the
 * menu bar. renderStatusItemImage takes one of three paths: the logo alone, the battery glyph
 * alone, or, as soon as there are segments, composeStatusItemImage, which gets its colours and
 * sizes from composeStatusItemLayout and then only paints. On all three paths renderAsImage makes
 * the bitmap, and a failure there comes back as an empty result. Whether the image is a template
 * is settled before painting, because the ink and the battery view depend on it.
 */
#include "app/StatusItemImage.h"

#include "app/MenuBarPreferences.h"
#include "foundation/LogManager.h"
#include "ui/kit/Canvas.h"
#include "ui/menubar/MenuBarDeviceSegments.h"
#include "ui/menubar/StaticLogoIconView.h"

#include <QtCore/QSet>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

using namespace devices;
using namespace foundation;
using namespace menubar;
using namespace kit;

namespace {

constexpr double kBaseIconWidth = 44;
constexpr double kTimeAndPercentIconWidth = 76;
constexpr double kLogoIconSize = 18;
constexpr double kStripSpacing = 7;
// An allowance per segment for sizing the canvas, not the width a strip is drawn with; the
// finished row goes through trimmedToContent.
constexpr double kSegmentCanvasWidth = 70;
// Leaves room for the gaps between the pieces: two of kStripSpacing take 14 of these 24 points.
constexpr double kCanvasSlack = 24;
constexpr double kStripRaise = -1.1;

// A number as the Mac prints a CGFloat: always with a fractional digit ("47.0", "1.5").
QString decimal(double value)
{
    // Whole numbers below 1e15 get one forced decimal; the rest, infinities and NaN included, use
    // up to 15 significant digits, so 47.25 stays "47.25".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', 15);
}

QString sizeText(QSizeF size)
{
    return u'(' + decimal(size.width()) + QStringLiteral(", ") + decimal(size.height()) + u')';
}

void report(LogManager* log, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    if (log) log->log(line);
}

bool isBatteryStyle(MenuBarIconType style)
{
    return style != MenuBarIconType::staticLogo;
}

bool statusColorsFor(const StatusItemImageSettings& settings, MenuBarIconType style)
{
    return style == MenuBarIconType::minimal ? settings.minimalStatusColors : settings.batteryIndicatorStatusColors;
}

} // namespace

// Copies the preferences into plain values, so the drawing code never reads the preferences
// itself. A field added to the struct keeps its default until it is copied here as well.
StatusItemImageSettings StatusItemImageSettings::from(const MenuBarPreferences& preferences)
{
    StatusItemImageSettings settings;
    settings.staticLogoColor = preferences.staticLogoColor();
    settings.batteryIndicatorAppearance = preferences.batteryIndicatorAppearance();
    settings.batteryIconAppearance = preferences.batteryIconAppearance();
    settings.batteryIndicatorStatusColors = preferences.batteryIndicatorStatusColors();
    settings.minimalStatusColors = preferences.minimalStatusColors();
    settings.showTimeInMenuBar = preferences.showTimeInMenuBar();
    settings.showTimeAndPercentInMenuBar = preferences.showTimeAndPercentInMenuBar();
    settings.hideMenuBarText = preferences.hideMenuBarText();
    settings.menuBarIconSize = preferences.menuBarIconSize();
    settings.showAmbrelIconInMenuBar = preferences.showAmbrelIconInMenuBar();
    settings.menuBarDevicePinBars = preferences.menuBarDevicePinBars();
    return settings;
}

// Rounding up happens after scaling: a factor of 1.1 turns 44 into 48.4 and then 49, so the layout
// is never narrower than the scaled width.
QSizeF iconRenderSize(MenuBarIconType type, MenuBarIconSize size, bool showTimeAndPercentInMenuBar)
{
    const double base = showTimeAndPercentInMenuBar ? kTimeAndPercentIconWidth : kBaseIconWidth;
    return {std::ceil(scaleFactor(size, type) * base), iconHeight(size, type)};
}

BatteryIconAppearance resolvedIconAppearance(BatteryIconAppearance setting, bool barIsDark)
{
    if (setting != BatteryIconAppearance::automatic) return setting;
    return barIsDark ? BatteryIconAppearance::light : BatteryIconAppearance::dark;
}

BatteryIconView statusItemIconView(const StatusItemImageInput& input, BatteryIconAppearance resolvedAppearance)
{
    const StatusItemImageSettings& s = input.settings;
    BatteryIconView view;
    // The colour scheme follows the system, while the ink passed in may have been chosen for the
    // menu bar, whose darkness can differ.
    view.colorScheme = input.systemIsDark ? ColorScheme::dark : ColorScheme::light;
    // Clamped while still 64 bits wide, so the narrowing to int cannot change the value: 5000
    // becomes 1000, and 105 passes unchanged.
    view.batteryLevel = static_cast<int>(std::clamp<std::int64_t>(input.level, -1000, 1000));
    view.isCharging = input.isCharging;
    view.isDischarging = input.isDischarging;
    view.isLowPowerMode = input.isLowPowerMode;
    view.criticalThreshold = 10;
    view.warningThreshold = 20;
    view.style = input.style;
    view.appearance = resolvedAppearance;
    view.timeRemaining = input.timeText;
    view.showTimeInsteadOfPercentage = s.showTimeInMenuBar;
    view.showTimeAndPercentage = s.showTimeAndPercentInMenuBar;
    view.useStatusColors = statusColorsFor(s, input.style);
    view.showText = !s.hideMenuBarText;
    view.renderForTemplate = false;
    view.scale = scaleFactor(s.menuBarIconSize, input.style);
    view.heightScale = heightScale(s.menuBarIconSize, input.style);
    view.templateRasterSize.reset();
    return view;
}

std::optional<QImage> renderAsImage(const std::function<void(QPainter&, const QRectF&)>& paint, QSizeF size,
                                    qreal devicePixelRatio, const QString& viewType, LogManager* log)
{
    // Written as negated comparisons so that a NaN side is rejected along with zero and negative
    // ones.
    if (!(size.width() > 0) || !(size.height() > 0)) {
        report(log, QStringLiteral("Error: renderAsImage called with invalid size ") + sizeText(size) +
                        QStringLiteral(" for view ") + viewType);
        return std::nullopt;
    }
    QImage canvas = makeCanvas(size, devicePixelRatio);
    if (canvas.isNull()) {
        report(log, QStringLiteral("Failed to create bitmapImageRepForCachingDisplay for view ") + viewType);
        return std::nullopt;
    }
    QPainter painter(&canvas);
    paint(painter, QRectF(QPointF(0, 0), size));
    // Ends painting before the canvas is handed out, so no active painter refers to it while it
    // moves into the result.
    painter.end();
    return canvas;
}

std::optional<TemplateImage> StatusItemImageRenderer::renderStatusItemImage(const StatusItemImageInput& input,
                                                                            bool bakedOnly,
                                                                            qreal devicePixelRatio) const
{
    const StatusItemImageSettings& s = input.settings;
    if (!input.segments.empty())
        return composeStatusItemImage(input, s.staticLogoColor, s.batteryIconAppearance, bakedOnly, devicePixelRatio);

    const bool menuBarDark = input.menuBarDark();
    if (!isBatteryStyle(input.style)) {
        const StaticLogoColor setting = s.staticLogoColor;
        const StaticLogoColor ink = setting != StaticLogoColor::automatic ? setting
                                    : (bakedOnly && menuBarDark)          ? StaticLogoColor::white
                                                                          : StaticLogoColor::black;
        const StaticLogoIconView logo{kLogoIconSize, ink};
        const auto image = renderAsImage([&](QPainter& p, const QRectF& frame) { logo.paint(p, frame); },
                                         QSizeF(kLogoIconSize, kLogoIconSize), devicePixelRatio,
                                         QStringLiteral("StaticLogoIconView"), &log_);
        if (!image) return std::nullopt;
        // Only the automatic colour may become a template; a chosen one has to keep the ink it was
        // drawn with.
        return TemplateImage{*image, setting == StaticLogoColor::automatic && !bakedOnly};
    }

    const BatteryIconAppearance setting =
        input.style == MenuBarIconType::minimal ? s.batteryIconAppearance : s.batteryIndicatorAppearance;
    // Baked ink must match the bar it lands on. Otherwise the system's appearance decides: with a
    // light system and a dark bar, automatic resolves to light ink when baked and to dark ink when
    // not.
    const bool barIsDark = bakedOnly ? menuBarDark : input.systemIsDark;
    BatteryIconView view = statusItemIconView(input, resolvedIconAppearance(setting, barIsDark));
    const QSizeF layout = iconRenderSize(input.style, s.menuBarIconSize, s.showTimeAndPercentInMenuBar);
    // Decided on the configured view and before painting, as renderForTemplate and the raster
    // size, which equals the canvas size passed to renderAsImage, must be in place when the view
    // paints.
    const bool asTemplate = setting == BatteryIconAppearance::automatic && view.canUseTemplateImage() && !bakedOnly;
    if (asTemplate) {
        view.renderForTemplate = true;
        view.templateRasterSize = layout;
    }
    const auto image = renderAsImage([&](QPainter& p, const QRectF& frame) { view.paint(p, frame); }, layout,
                                     devicePixelRatio, QStringLiteral("BatteryIconView"), &log_);
    if (!image) return std::nullopt;
    // The image is trimmed as a plain one and marked afterwards, so the flag equals the decision
    // above whatever the trim returns.
    TemplateImage trimmed = trimmedToContent(TemplateImage{*image, false}, 1, 0);
    trimmed.isTemplate = asTemplate;
    return trimmed;
}

// Works everything out without painting. isTemplate starts true and is only ever cleared, since
// one picture carries one flag for the whole row: a low-battery tint or bakedOnly clears it, and
// so does a shown icon with a chosen colour or a battery view that cannot be a template.
StatusItemComposition composeStatusItemLayout(const StatusItemImageInput& input, StaticLogoColor logoColor,
                                              BatteryIconAppearance minimalAppearance, bool bakedOnly)
{
    const StatusItemImageSettings& s = input.settings;
    StatusItemComposition c;
    const bool anyLive = std::any_of(input.segments.begin(), input.segments.end(),
                                     [](const MenuBarDeviceSegment& segment) { return segment.isLive; });
    // With the setting off, two segments of which one is live hide the icon; if neither is live it
    // is shown anyway.
    c.iconShown = s.showAmbrelIconInMenuBar || !anyLive;
    const bool dark = input.menuBarDark();
    const QColor barInk = dark ? QColor(Qt::white) : QColor(Qt::black);
    c.barsShown = s.menuBarDevicePinBars;
    // The tint counts only when bars are drawn. A template would lose its colour, so the strips
    // then get fixed ink that suits the bar.
    c.stripTinted = c.barsShown && MenuBarDeviceSegmentsView::lowBatteryTint(input.segments).has_value();
    if (c.stripTinted || bakedOnly) {
        c.stripColor = barInk;
        c.isTemplate = false;
    }
    const QSizeF layout = iconRenderSize(input.style, s.menuBarIconSize, s.showTimeAndPercentInMenuBar);
    c.frameHeight = layout.height();

    if (c.iconShown && isBatteryStyle(input.style)) {
        const BatteryIconAppearance setting =
            input.style == MenuBarIconType::batteryIndicator ? s.batteryIndicatorAppearance : minimalAppearance;
        BatteryIconView view = statusItemIconView(input, resolvedIconAppearance(setting, dark));
        const bool asTemplate =
            setting == BatteryIconAppearance::automatic && view.canUseTemplateImage() && !c.stripTinted && !bakedOnly;
        if (asTemplate) {
            view.renderForTemplate = true;
        } else {
            c.isTemplate = false;
            // The strips take the icon's ink, replacing any bar ink set above, so the two match: a
            // light setting gives white strips even on a light bar.
            c.stripColor = setting == BatteryIconAppearance::automatic ? barInk
                           : setting == BatteryIconAppearance::light   ? QColor(Qt::white)
                                                                       : QColor(Qt::black);
        }
        const double scale = scaleFactor(s.menuBarIconSize, input.style);
        // The frame starts from the base of 44 points and widens with the view: at scale 1 a
        // 30-point icon needs 40.5, so 44 holds, while a 60-point one needs 70.5 and gets 71.
        c.frameWidth = std::max(std::ceil(scale * kBaseIconWidth), std::ceil(2 * 5.25 * scale + view.iconWidth()));
        if (asTemplate) view.templateRasterSize = QSizeF(c.frameWidth, c.frameHeight);
        c.batteryIcon = view;
    } else if (c.iconShown) {
        if (logoColor == StaticLogoColor::automatic && !c.stripTinted && !bakedOnly) {
            c.logoColor = StaticLogoColor::black;
            c.stripColor = Qt::black;
        } else {
            c.logoColor = logoColor != StaticLogoColor::automatic ? logoColor
                          : dark                                  ? StaticLogoColor::white
                                                                  : StaticLogoColor::black;
            c.stripColor = *c.logoColor == StaticLogoColor::white ? QColor(Qt::white) : QColor(Qt::black);
            c.isTemplate = false;
        }
        c.frameWidth = kLogoIconSize;
    }

    // The pins before the icon decide how many segments lead.
    const auto pinCount = static_cast<std::int64_t>(input.pins.size());
    // Clamped so the loop stays inside pins: with two pins an index of 5 gives 2 and -1 gives 0.
    const auto leadingPins = static_cast<std::size_t>(std::clamp<std::int64_t>(input.ambrelIconIndex, 0, pinCount));
    QSet<QString> leadingIds;
    for (std::size_t i = 0; i < leadingPins; ++i)
        leadingIds.insert(input.pins[i].identifier());
    // Counts segments and not pins, since a pin may have no segment: with pins A, B and C, an
    // index of 2 and segments for B and C, one segment leads. The count later cuts the list in
    // two, so the segments must stand in pin order.
    c.leadingCount = static_cast<std::size_t>(
        std::count_if(input.segments.begin(), input.segments.end(),
                      [&](const MenuBarDeviceSegment& segment) { return leadingIds.contains(segment.id); }));
    c.leadingCount = std::min(c.leadingCount, input.segments.size());

    const auto segmentCount = static_cast<double>(input.segments.size());
    // Two segments beside a 44-point frame give 44 + 140 + 24 = 208 points. A hidden icon adds no
    // width, but its layout height still counts.
    c.canvas = QSizeF(c.frameWidth + kSegmentCanvasWidth * segmentCount + kCanvasSlack,
                      std::max(layout.height(), kLogoIconSize) + (c.barsShown ? 4 : 0));
    return c;
}

std::optional<TemplateImage> StatusItemImageRenderer::composeStatusItemImage(const StatusItemImageInput& input,
                                                                             StaticLogoColor logoColor,
                                                                             BatteryIconAppearance minimalAppearance,
                                                                             bool bakedOnly,
                                                                             qreal devicePixelRatio) const
{
    const StatusItemComposition c = composeStatusItemLayout(input, logoColor, minimalAppearance, bakedOnly);
    const auto leadingEnd = input.segments.begin() + static_cast<std::ptrdiff_t>(c.leadingCount);
    const MenuBarDeviceSegmentsView leading{{input.segments.begin(), leadingEnd}, c.stripColor, c.barsShown};
    const MenuBarDeviceSegmentsView trailing{{leadingEnd, input.segments.end()}, c.stripColor, c.barsShown};

    const auto paint = [&](QPainter& painter, const QRectF& canvas) {
        const double stripOffset = c.iconShown ? kStripRaise : 0;
        const QSizeF leadingSize = leading.size(canvas.height());
        const QSizeF trailingSize = trailing.size(canvas.height());
        // Collects the same pieces that are painted below, because their total centres the row:
        // widths of 60, 44 and 50 plus two gaps make 168, which starts at x = 20 on a 208-point
        // canvas.
        std::vector<double> widths;
        if (!leading.segments.empty()) widths.push_back(leadingSize.width());
        if (c.iconShown) widths.push_back(c.frameWidth);
        if (!trailing.segments.empty()) widths.push_back(trailingSize.width());
        double total = 0;
        for (const double w : widths)
            total += w;
        if (widths.size() > 1) total += kStripSpacing * static_cast<double>(widths.size() - 1);
        double x = canvas.left() + (canvas.width() - total) / 2;
        const auto advance = [&](double width) { x += width + kStripSpacing; };

        if (!leading.segments.empty()) {
            leading.paint(painter, QRectF(x, canvas.top() + stripOffset, leadingSize.width(), canvas.height()));
            advance(leadingSize.width());
        }
        if (c.iconShown) {
            const QRectF frame(x, canvas.center().y() - c.frameHeight / 2, c.frameWidth, c.frameHeight);
            // The layout sets exactly one of batteryIcon and logoColor when the icon is shown.
            if (c.batteryIcon) {
                c.batteryIcon->paint(painter, frame);
            } else if (c.logoColor) {
                const QRectF square(frame.center().x() - kLogoIconSize / 2, canvas.center().y() - kLogoIconSize / 2,
                                    kLogoIconSize, kLogoIconSize);
                StaticLogoIconView{kLogoIconSize, *c.logoColor}.paint(painter, square);
            }
            advance(c.frameWidth);
        }
        if (!trailing.segments.empty())
            trailing.paint(painter, QRectF(x, canvas.top() + stripOffset, trailingSize.width(), canvas.height()));
    };
    const auto image = renderAsImage(paint, c.canvas, devicePixelRatio, QStringLiteral("StatusItemRow"), &log_);
    if (!image) return std::nullopt;
    const TemplateImage trimmed = trimmedToContent(TemplateImage{*image, false}, 1, 1);
    if (c.isTemplate) return makeTemplateImage(trimmed);
    return trimmed;
}

void StatusItemImageRenderer::templateStatusItemImage(const TemplateImage& image,
                                                      const std::vector<platform::StatusBarScreen>& screens)
{
    if (loggedEmptyTemplate_) return;
    loggedEmptyTemplate_ = true;
    // A ratio of zero or less counts as 1 to keep the division defined; 88 by 38 pixels at ratio 2
    // are reported as 44 by 19 points, with the pixel size given as reps.
    const qreal ratio = image.image.devicePixelRatio() > 0 ? image.image.devicePixelRatio() : 1;
    const QSizeF points(image.image.width() / ratio, image.image.height() / ratio);
    const QString reps = QString::number(image.image.width()) + u'x' + QString::number(image.image.height());
    QStringList screenTexts;
    // The first screen is labelled main, so callers must put that one first.
    for (std::size_t i = 0; i < screens.size(); ++i)
        screenTexts << screens[i].name + QStringLiteral(" @") + decimal(screens[i].backingScaleFactor) + u'x' +
                           (i == 0 ? QStringLiteral(" main") : QString());
    log_.log(QStringLiteral("Menu bar icon: template render came out EMPTY (size ") + sizeText(points) +
                 QStringLiteral(", reps ") + reps + QStringLiteral("), using baked fallback. Screens: ") +
                 screenTexts.join(QStringLiteral(" | ")),
             true);
}

} // namespace app
