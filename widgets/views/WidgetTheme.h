#pragma once

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/views/WidgetDrawing.h"
#include "widgets/views/WidgetTexts.h"

#include <QtCore/QDateTime>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>

namespace widgetviews {

// The situation one widget is drawn for: the host fills it from the widget's environment and timeline entry,
// the application's previews for whatever they show.
struct WidgetRenderContext {
    // How the host renders the widget. Outside fullColor levels are drawn in the primary colour.
    enum class Mode { fullColor, accented, vibrant };

    widgetmodel::WidgetFamily family = widgetmodel::WidgetFamily::systemSmall;
    Mode mode = Mode::fullColor;
    bool showsBackground = true;
    // The moment drawn for; freshness and presence are measured against it.
    QDateTime now;
    bool isPlaceholder = false;

    bool isSmall() const { return family == widgetmodel::WidgetFamily::systemSmall; }
};

// What every view of one render reads besides its fields: the appearance it is drawn in and the widget's
// translator. `context` is the one the host built for the render; views read their own context field, which
// their parent hands down from it.
struct WidgetEnvironment {
    WidgetRenderContext context;
    kit::ColorScheme scheme = kit::ColorScheme::light;
    WidgetTranslator translator;

    // Text colours of the appearance.
    QColor primary(double opacity = 1) const;
    QColor secondary() const;
    QColor tertiary() const;
};

// The widgets' shared look.
namespace WidgetTheme {

QColor green(kit::ColorScheme scheme);
QColor orange(kit::ColorScheme scheme);
QColor red(kit::ColorScheme scheme);

// The colour of a battery level, first rule that applies: primary outside fullColor; secondary without a
// level; green while charging; red up to 9 %, orange up to 19 %, primary at 0.85 up to 79 %, green from 80 %.
QColor levelColor(std::optional<std::int64_t> percent, bool isCharging, const WidgetRenderContext& context,
                  const WidgetEnvironment& env);

// The factor that makes device symbols of different shapes look equally large (0.88 for over-ear headphones,
// 0.95 for Macs, 1.0 otherwise).
double glyphScale(const QString& symbolName);

// The value of the app group's `widgetBackgroundStyle`, "regular" for anything not in the table (also a
// different letter case).
enum class BackgroundStyle { clear, ultraThin, thin, regular, frosted, thick, solid };
BackgroundStyle backgroundStyle(const std::optional<QString>& raw);

// The window background with a faint primary gradient from top to bottom.
Node background(kit::ColorScheme scheme);
// A light or dark tint, a sheen from the top-leading corner and a one-point highlight along the top.
Node frostedBackground(kit::ColorScheme scheme);
// The container background a host draws for `style`; before macOS 26 (`honoursStyle` false) always the solid one.
Node containerBackground(BackgroundStyle style, kit::ColorScheme scheme, bool honoursStyle);

} // namespace WidgetTheme

// The one label of a battery percentage: "—" without a level, else the number and "%", after "~" when
// approximate. Monospaced digits, one line, never translated.
struct PercentText {
    std::optional<std::int64_t> percent;
    bool isApproximate = false;
    QFont font;
    QColor color;

    static QString text(std::optional<std::int64_t> percent, bool isApproximate);
    Node body() const;
};

// Marks `node` as the widget's accent group in the accented mode; unchanged otherwise.
Node accentableInAccentedMode(Node node, const WidgetRenderContext& context);

// The widgets' fonts (the system font at a point size, weight and design).
QFont widgetFont(double size, kit::FontWeight weight, kit::FontDesign design = kit::FontDesign::standard);

} // namespace widgetviews
