/*
 * Builds the node trees for a widget that has a message in place of content, and the footer line
 * on the age of its data. A view is a plain value: the caller fills its fields and calls
 * body(env), which draws nothing itself but returns a Node for layout and painting. The Bluetooth
 * nudge takes one step more and turns its status into a WidgetMessageView, whose body it then
 * returns. Sizes depend on the context, colours and wording on env, so one process can build the
 * same view for several languages and appearances.
 */
#include "widgets/views/WidgetStateViews.h"

#include "foundation/Localized.h"
#include "ui/kit/ImageAssets.h"

using namespace foundation;
using namespace kit;

namespace widgetviews {

namespace {

TextFormat centredText(QFont font, QColor color, int lineLimit = 0)
{
    TextFormat style;
    style.font = std::move(font);
    style.color = color;
    style.lineLimit = lineLimit;
    style.multilineAlignment = HAlign::center;
    return style;
}

} // namespace

Node WidgetMessageView::body(const WidgetEnvironment& env) const
{
    const bool small = context.isSmall();
    std::vector<Node> items;
    // The symbol alone goes into the accent group; the texts stay outside it, so in the accented
    // mode the host can colour the two apart.
    items.push_back(accentableInAccentedMode(
        symbol(SymbolName::fromString(symbolName), {small ? 22.0 : 26.0, FontWeight::medium, tint}), context));
    items.push_back(text(title, centredText(widgetFont(small ? 11.5 : 13, FontWeight::semibold), env.primary())));
    // Without a subtitle the stack gets two items, so no blank line and no extra spacing is left
    // below the title.
    if (subtitle)
        items.push_back(
            text(*subtitle, centredText(widgetFont(small ? 10 : 11, FontWeight::regular), env.secondary(), 3)));
    return vstack(std::move(items), small ? 6 : 8)
        .fill()
        .padding(QMarginsF(6, 0, 6, 0))
        .named(QStringLiteral("WidgetMessageView"));
}

WidgetMessageView WidgetBluetoothNudgeView::message(const WidgetEnvironment& env) const
{
    const WidgetTranslator& translator = env.translator;
    const QColor secondary = env.secondary();
    const QColor orange = WidgetTheme::orange(env.scheme);
    switch (status) {
    case widgetmodel::WidgetBluetoothStatus::authorized:
        // The braces fill WidgetMessageView by position: symbol, title, subtitle, context, tint.
        // Title and subtitle both take a string, so swapping them would still compile.
        return {QStringLiteral("dot.radiowaves.left.and.right"),
                translator.localized("No devices yet", "Widget message: no devices to show"),
                translator.localized("Connect AirPods, a keyboard or a mouse and they appear here.",
                                     "Widget message: how devices get into the widget"),
                context, secondary};
    case widgetmodel::WidgetBluetoothStatus::notDetermined:
        return {QStringLiteral("bolt.heart"),
                translator.localized("Finish setting up Ambrel to see your devices",
                                     "Widget message: Bluetooth access not decided yet"),
                translator.localized("Click to open Ambrel", "Widget message: a click opens the app"), context,
                secondary};
    case widgetmodel::WidgetBluetoothStatus::denied:
        return {QStringLiteral("antenna.radiowaves.left.and.right.slash"),
                translator.localized("Allow Bluetooth for Ambrel to see your devices",
                                     "Widget message: Bluetooth access denied"),
                translator.localized("Click to open System Settings", "Widget message: a click opens System Settings"),
                context, orange};
    case widgetmodel::WidgetBluetoothStatus::monitoringOff:
        return {QStringLiteral("dot.radiowaves.left.and.right"),
                translator.localized("Device monitoring is off in Ambrel",
                                     "Widget message: device monitoring switched off"),
                translator.localized("Click to turn it on", "Widget message: a click switches it on"), context,
                secondary};
    case widgetmodel::WidgetBluetoothStatus::poweredOff:
        return {QStringLiteral("antenna.radiowaves.left.and.right.slash"),
                translator.localized("Bluetooth is turned off", "Widget message: Bluetooth switched off"),
                translator.localized("Click to turn it on", "Widget message: a click switches it on"), context, orange};
    }
    // Reached only if status holds a value that has no case above; the result is a message with an
    // empty symbol name and title and no subtitle.
    return {};
}

Node WidgetBluetoothNudgeView::body(const WidgetEnvironment& env) const
{
    return message(env).body(env).named(QStringLiteral("WidgetBluetoothNudgeView"));
}

Node WidgetNotRunningView::body(const WidgetEnvironment& env) const
{
    const bool small = context.isSmall();
    const double logoHeight = small ? 26 : 32;
    // The logo has a fixed height and takes its width from the picture: at a ratio of 1.5 the
    // small widget gets 39 by 26. An asset without a known ratio is drawn square.
    const double aspect = imageAssetAspectRatio(QStringLiteral("AmbrelLogo")).value_or(1.0);
    std::vector<Node> items;
    items.push_back(imageAsset(QStringLiteral("AmbrelLogo"), QSizeF(logoHeight * aspect, logoHeight), env.primary(0.9))
                        .named(QStringLiteral("AmbrelLogo")));
    items.push_back(text(env.translator.localized("Ambrel isn't running", "Widget: the app is not running"),
                         centredText(widgetFont(small ? 12 : 13.5, FontWeight::semibold), env.primary())));
    items.push_back(text(env.translator.localized("Click to open Ambrel", "Widget message: a click opens the app"),
                         centredText(widgetFont(small ? 10 : 11, FontWeight::regular), env.secondary())));
    return vstack(std::move(items), small ? 8 : 10).fill().padding(8).named(QStringLiteral("WidgetNotRunningView"));
}

// Aging and stale share one wording, and body() tells them apart by colour. The age is worded
// first and then put in for %@, so a translation may place it where its grammar needs it: 1500
// seconds become "25 min" and then "Updated 25 min ago".
QString WidgetFreshnessLabel::text(const WidgetEnvironment& env) const
{
    switch (widgetmodel::widgetFreshness(snapshot, context.now)) {
    case widgetmodel::WidgetFreshness::fresh:
        return {};
    case widgetmodel::WidgetFreshness::aging:
    case widgetmodel::WidgetFreshness::stale:
        return formatLocalized(env.translator.localized("Updated %@ ago", "Widget footer: %@ = how long ago"),
                               {env.translator.relativeAge(widgetmodel::widgetSnapshotAge(snapshot, context.now))});
    case widgetmodel::WidgetFreshness::notRunning:
        return env.translator.localized("Ambrel isn't running", "Widget: the app is not running");
    }
    return {};
}

Node WidgetFreshnessLabel::body(const WidgetEnvironment& env) const
{
    const widgetmodel::WidgetFreshness freshness = widgetmodel::widgetFreshness(snapshot, context.now);
    // A fresh snapshot still gives a node, of no size but with its name, so the label can be found
    // in a dump.
    if (freshness == widgetmodel::WidgetFreshness::fresh)
        return empty().frame(0, 0).named(QStringLiteral("WidgetFreshnessLabel"));
    const bool orange =
        freshness == widgetmodel::WidgetFreshness::stale || freshness == widgetmodel::WidgetFreshness::notRunning;
    TextFormat style;
    style.font = widgetFont(size, FontWeight::regular);
    style.color = orange ? WidgetTheme::orange(env.scheme) : env.tertiary();
    style.lineLimit = 1;
    style.minimumScaleFactor = 0.8;
    // The qualifier is needed: inside the struct, plain text names the member function, which
    // hides the free one that makes a node.
    return widgetviews::text(text(env), style).named(QStringLiteral("WidgetFreshnessLabel"));
}

} // namespace widgetviews
