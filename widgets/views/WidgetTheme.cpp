/*
 * Supplies the colours, fonts, percentage label and backgrounds that the widget views share.
 * Colours come from the system colours for the scheme passed in, so the same call gives a light or
 * a dark value. The setting's raw text goes through backgroundStyle() to a style, and
 * containerBackground() turns that into a node. Gradients and materials are canvases whose shapes
 * are made later, from the size the layout settles on.
 */
#include "widgets/views/WidgetTheme.h"

#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

using namespace kit;

namespace widgetviews {

QColor WidgetEnvironment::primary(double opacity) const
{
    return withOpacity(systemColor(SystemColor::label, scheme), opacity);
}

QColor WidgetEnvironment::secondary() const
{
    return systemColor(SystemColor::secondaryLabel, scheme);
}

QColor WidgetEnvironment::tertiary() const
{
    return systemColor(SystemColor::tertiaryLabel, scheme);
}

namespace WidgetTheme {

QColor green(ColorScheme scheme)
{
    return systemColor(SystemColor::green, scheme);
}

QColor orange(ColorScheme scheme)
{
    return systemColor(SystemColor::orange, scheme);
}

QColor red(ColorScheme scheme)
{
    return systemColor(SystemColor::red, scheme);
}

// The order of the checks matters: a charging battery at 5 % is green, not red, and one that
// charges without a known level is secondary. Outside fullColor neither level nor charging changes
// the colour. The range is not checked, so a value below 0 reads as red and one above 100 as
// green.
QColor levelColor(std::optional<std::int64_t> percent, bool isCharging, const WidgetRenderContext& context,
                  const WidgetEnvironment& env)
{
    if (context.mode != WidgetRenderContext::Mode::fullColor) return env.primary();
    if (!percent) return env.secondary();
    if (isCharging) return green(env.scheme);
    if (*percent <= 9) return red(env.scheme);
    if (*percent <= 19) return orange(env.scheme);
    if (*percent <= 79) return env.primary(0.85);
    return green(env.scheme);
}

double glyphScale(const QString& name)
{
    struct Rule {
        const char* prefix;
        double factor;
    };
    static constexpr Rule rules[] = {
        {"airpods.max", 0.88},     {"headphones", 0.88}, {"beats.headphones", 0.88},
        {"keyboard", 1.0},         {"trackpad", 1.0},    {"laptopcomputer", 0.95},
        {"desktopcomputer", 0.95}, {"macmini", 0.95},    {"macstudio", 0.95},
    };
    // Compared whole, as this spelling without a dot matches no prefix of the table. The prefixes
    // cover variants too, so "headphones.circle" also gets 0.88; none is the start of another, so
    // their order does not matter.
    if (name == QLatin1String("airpodsmax")) return 0.88;
    for (const Rule& rule : rules)
        if (name.startsWith(QLatin1String(rule.prefix))) return rule.factor;
    return 1.0;
}

BackgroundStyle backgroundStyle(const std::optional<QString>& raw)
{
    if (!raw) return BackgroundStyle::regular;
    static const std::pair<const char*, BackgroundStyle> table[] = {
        {"clear", BackgroundStyle::clear},     {"ultraThin", BackgroundStyle::ultraThin},
        {"thin", BackgroundStyle::thin},       {"regular", BackgroundStyle::regular},
        {"frosted", BackgroundStyle::frosted}, {"thick", BackgroundStyle::thick},
        {"solid", BackgroundStyle::solid},
    };
    for (const auto& [text, style] : table)
        if (*raw == QLatin1String(text)) return style;
    return BackgroundStyle::regular;
}

namespace {

// The path starts at the origin, in the node's own coordinates; the dump moves it to the place the
// layout gave the node.
ShapeOp rectOp(QString role, QSizeF size, QColor color)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(), size));
    return fillOp(std::move(role), path, color);
}

// A gradient is painted through a brush; the op keeps the first stop's colour for the dump.
Node gradientLayer(QString role, QPointF from, QPointF to, QColor start, QColor end)
{
    // The size is known only once the node is laid out, so the values are captured by copy: they
    // must outlive this call.
    return canvas([=](QSizeF size) {
        ShapeOp op = rectOp(role, size, start);
        // from and to are fractions of the size: {0.5, 0.5} on 200 by 100 becomes (100, 50).
        // Beyond the last stop Qt goes on with the end colour.
        op.gradient = QLinearGradient(QPointF(from.x() * size.width(), from.y() * size.height()),
                                      QPointF(to.x() * size.width(), to.y() * size.height()));
        op.gradient->setColorAt(0, start);
        op.gradient->setColorAt(1, end);
        return std::vector<ShapeOp>{op};
    });
}

Node materialFill(VisualEffectMaterial material, ColorScheme scheme)
{
    return canvas([=](QSizeF size) {
        // The op itself is transparent, so the dump shows its role and rect with #00000000; what
        // is seen comes from paintMaterial() in the custom painter.
        ShapeOp op = rectOp(QStringLiteral("material"), size, QColor(Qt::transparent));
        op.custom = [=](QPainter& painter) {
            QPainterPath path;
            path.addRect(QRectF(QPointF(), size));
            paintMaterial(painter, path, material, VisualEffectBlendingMode::behindWindow, scheme);
        };
        return std::vector<ShapeOp>{op};
    });
}

} // namespace

Node background(ColorScheme scheme)
{
    const QColor primary = systemColor(SystemColor::label, scheme);
    return zstack({colorFill(systemColor(SystemColor::windowBackground, scheme)),
                   gradientLayer(QStringLiteral("gradient"), {0, 0}, {0, 1}, withOpacity(primary, 0),
                                 withOpacity(primary, 0.035))})
        .named(QStringLiteral("WidgetTheme.Background"));
}

Node frostedBackground(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor white(Qt::white);
    Node tint = colorFill(dark ? withOpacity(QColor(Qt::black), 0.3) : withOpacity(white, 0.34));
    // Reaches zero opacity at the centre, so the half of the widget beyond it gets no sheen.
    Node sheen = gradientLayer(QStringLiteral("sheen"), {0, 0}, {0.5, 0.5}, withOpacity(white, dark ? 0.1 : 0.28),
                               withOpacity(white, 0));
    // The frame fixes the height at one point and leaves the width open; the empty node below
    // takes the remaining height and so keeps the line at the top.
    Node highlight = vstack({colorFill(withOpacity(white, dark ? 0.22 : 0.5)).frame(std::nullopt, 1), empty()});
    return zstack({std::move(tint), std::move(sheen), std::move(highlight)})
        .named(QStringLiteral("WidgetTheme.FrostedBackground"));
}

Node containerBackground(BackgroundStyle style, ColorScheme scheme, bool honoursStyle)
{
    if (!honoursStyle) return background(scheme);
    // The material nodes are named after their style, so a dump tells them apart although their
    // ops look alike.
    switch (style) {
    case BackgroundStyle::clear:
        return empty().named(QStringLiteral("clear"));
    case BackgroundStyle::ultraThin:
        return materialFill(VisualEffectMaterial::ultraThin, scheme).named(QStringLiteral("ultraThin"));
    case BackgroundStyle::thin:
        return materialFill(VisualEffectMaterial::thin, scheme).named(QStringLiteral("thin"));
    case BackgroundStyle::regular:
        return materialFill(VisualEffectMaterial::regular, scheme).named(QStringLiteral("regular"));
    case BackgroundStyle::frosted:
        return frostedBackground(scheme);
    case BackgroundStyle::thick:
        return materialFill(VisualEffectMaterial::thick, scheme).named(QStringLiteral("thick"));
    case BackgroundStyle::solid:
        return background(scheme);
    }
    return background(scheme);
}

} // namespace WidgetTheme

QString PercentText::text(std::optional<std::int64_t> percent, bool isApproximate)
{
    // An unknown level gets no "~" even when marked approximate; a level of 80 reads "80%" or
    // "~80%".
    if (!percent) return QStringLiteral("—");
    return (isApproximate ? QStringLiteral("~") : QString()) + QString::number(*percent) + u'%';
}

Node PercentText::body() const
{
    TextFormat style;
    style.font = font;
    style.color = color;
    style.lineLimit = 1;
    style.monospacedDigits = true;
    return widgetviews::text(text(percent, isApproximate), style).named(QStringLiteral("PercentText"));
}

Node accentableInAccentedMode(Node node, const WidgetRenderContext& context)
{
    return std::move(node).accent(context.mode == WidgetRenderContext::Mode::accented);
}

QFont widgetFont(double size, FontWeight weight, FontDesign design)
{
    return systemFont(size, weight, design);
}

} // namespace widgetviews
