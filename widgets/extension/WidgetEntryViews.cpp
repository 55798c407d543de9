/*
 * Draws one timeline entry for the environment the host asks for. The three entry views differ
 * only in the content view they build; readEnvironment does the rest, deriving context, language,
 * content, refresh button, tap link and background in turn. The helpers in WidgetEnvironmentReader
 * each settle one of these and keep no state. The age of the data is judged at the entry's date,
 * not by a clock, so an entry can be drawn ahead of its moment. The background style, by contrast,
 * is read through the services at drawing time.
 */
#include "widgets/extension/WidgetEntryViews.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/SystemColor.h"
#include "widgets/model/WidgetShared.h"
#include "widgets/views/BatteriesWidgetContentView.h"
#include "widgets/views/DeviceWidgetContentView.h"
#include "widgets/views/MacBatteryWidgetContentView.h"

using namespace foundation;
using namespace kit;

namespace widgetext {

using namespace widgetviews;

// Minor and patch play no part: 26.0.0 passes, 15.9.9 does not.
bool isModernSystem(const platform::OperatingSystemVersion& os)
{
    return os.major >= 26;
}

namespace WidgetEnvironmentReader {

widgetviews::WidgetRenderContext renderContext(const WidgetHostEnvironment& host, const QDateTime& date,
                                               bool isPlaceholder)
{
    widgetviews::WidgetRenderContext out;
    out.family = host.family;
    // WidgetRenderingMode::other has no counterpart in the render context and ends up as
    // fullColor, the last branch.
    out.mode = host.renderingMode == WidgetRenderingMode::accented  ? widgetviews::WidgetRenderContext::Mode::accented
               : host.renderingMode == WidgetRenderingMode::vibrant ? widgetviews::WidgetRenderContext::Mode::vibrant
                                                                    : widgetviews::WidgetRenderContext::Mode::fullColor;
    out.showsBackground = host.showsBackground;
    // The content's now is the entry's moment. With the real time here, the entries of one
    // timeline, which share a snapshot, could not show its data ageing.
    out.now = date;
    out.isPlaceholder = isPlaceholder;
    return out;
}

// The context comes in by value, so the caller's own keeps the mode the host reported.
widgetviews::WidgetRenderContext monochromeRule(widgetviews::WidgetRenderContext context, bool monochrome)
{
    if (monochrome && context.mode == widgetviews::WidgetRenderContext::Mode::fullColor)
        context.mode = widgetviews::WidgetRenderContext::Mode::vibrant;
    return context;
}

widgetmodel::WidgetFreshness freshness(const widgetmodel::WidgetSnapshot* snapshot, const QDateTime& date)
{
    return snapshot ? widgetmodel::widgetFreshness(*snapshot, date) : widgetmodel::WidgetFreshness::fresh;
}

QLocale locale(const widgetmodel::WidgetSnapshot* snapshot, const QLocale& host)
{
    // An empty language code counts as none, just like an absent one.
    if (snapshot && snapshot->languageCode && !snapshot->languageCode->isEmpty())
        return QLocale(*snapshot->languageCode);
    return host;
}

bool showsRefreshButton(widgetmodel::WidgetFreshness freshness)
{
    // notRunning gets no button, as fresh does; for notRunning tapURL sends the tap to the open
    // link instead.
    return freshness == widgetmodel::WidgetFreshness::aging || freshness == widgetmodel::WidgetFreshness::stale;
}

// The order of the tests decides: a stale snapshot with no devices and Bluetooth denied gives the
// open link, and only a fresh or aging one gives the Bluetooth link. The status counts only while
// the device list is empty; with one device listed, url is returned even if the status is
// poweredOff.
QUrl tapURL(const widgetmodel::WidgetSnapshot* snapshot, widgetmodel::WidgetFreshness freshness, const QUrl& url)
{
    using Links = widgetmodel::WidgetShared::URLs;
    if (!snapshot) return Links::settings();
    if (freshness == widgetmodel::WidgetFreshness::stale || freshness == widgetmodel::WidgetFreshness::notRunning)
        return Links::open();
    if (snapshot->devices.empty() && snapshot->bluetoothStatus) {
        switch (*snapshot->bluetoothStatus) {
        case widgetmodel::WidgetBluetoothStatus::monitoringOff:
            return Links::devices();
        case widgetmodel::WidgetBluetoothStatus::notDetermined:
            return Links::open();
        case widgetmodel::WidgetBluetoothStatus::denied:
        case widgetmodel::WidgetBluetoothStatus::poweredOff:
            return Links::bluetooth();
        // No devices although access is granted: no special link applies, so control leaves the
        // switch and reaches url.
        case widgetmodel::WidgetBluetoothStatus::authorized:
            break;
        }
    }
    return url;
}

Node background(const platform::OperatingSystemVersion& os, const std::optional<QString>& style, ColorScheme scheme)
{
    if (!isModernSystem(os)) return widgetviews::WidgetTheme::background(scheme);
    return widgetviews::WidgetTheme::containerBackground(widgetviews::WidgetTheme::backgroundStyle(style), scheme,
                                                         true);
}

Node refreshButton(const widgetviews::WidgetEnvironment& env)
{
    const QColor circle = env.primary(0.08);
    Node glyph = symbol("arrow.clockwise"_sym, {9, FontWeight::bold, env.secondary()}).padding(5);
    Node disc = canvas([circle](QSizeF size) {
        QPainterPath path;
        // The diameter is the shorter side, centred along the longer one: in a box of 30 by 20 it
        // is 20, starting at x = 5.
        const double d = std::min(size.width(), size.height());
        path.addEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
        return std::vector<ShapeOp>{fillOp(QStringLiteral("circle"), path, circle)};
    });
    // The circle behind the glyph takes the glyph's box (the symbol's 1.25 × its size, inset 5 on every side).
    constexpr double kSide = 9 * 1.25 + 2 * 5;
    // kSide comes to 11.25 + 10 = 21.25. The disc goes into the stack before the glyph so that it
    // lies behind it.
    return zstack({std::move(disc), std::move(glyph)})
        .frame(kSide, kSide)
        .named(QStringLiteral("RefreshButton"))
        .label(env.translator.localized(QStringLiteral("Refresh Ambrel Widgets"), "Widget refresh button"))
        .link(QString::fromLatin1(kRefreshIntentLink));
}

} // namespace WidgetEnvironmentReader

namespace {

constexpr Alignment kBottomTrailingAlignment{HAlign::trailing, VAlign::bottom};

// The reader's body for one entry: content for the context, its language, the overlay, the tap link, the background.
template <class Entry, class MakeContent>
WidgetEntryDrawing readEnvironment(const Entry& entry, bool monochrome, const WidgetHostEnvironment& host,
                                   const platform::OperatingSystemVersion& os, const ExtensionServices& services,
                                   MakeContent makeContent)
{
    namespace reader = WidgetEnvironmentReader;
    // Borrowed from the entry and null when it has no snapshot; it is used only within this call.
    const widgetmodel::WidgetSnapshot* snapshot = entry.snapshot ? &*entry.snapshot : nullptr;
    WidgetEntryDrawing out;
    out.context = reader::renderContext(host, entry.date, entry.isPlaceholder);
    const widgetmodel::WidgetFreshness freshness = reader::freshness(snapshot, entry.date);

    widgetviews::WidgetEnvironment env;
    // Content and button see the mode after the monochrome rule, while out.context still tells the
    // host's own mode.
    env.context = reader::monochromeRule(out.context, monochrome);
    env.scheme = host.scheme;
    env.translator = widgetviews::WidgetTranslator::forLanguage(reader::locale(snapshot, host.locale).bcp47Name());
    // Reports the language the translator settled on, not the one asked for.
    out.languageCode = env.translator.code();

    Node content = makeContent(snapshot, env);
    out.refreshButton = reader::showsRefreshButton(freshness);
    // The content is filled out first so that the button lands in the corner of the whole content
    // area, not of the content's own box.
    if (out.refreshButton)
        content = std::move(content).fill().overlay(reader::refreshButton(env), kBottomTrailingAlignment);
    // settings is both the link without a snapshot and the fallback when no other rule applies.
    out.tapURL = reader::tapURL(snapshot, freshness, widgetmodel::WidgetShared::URLs::settings());
    out.content = std::move(content).fill().link(out.tapURL.toString());
    // The style is fetched only where it has an effect: before macOS 26 the callback is not called
    // at all. On 26 an unset callback gives nullopt, which goes the same way as an absent style.
    out.background = reader::background(
        os, services.backgroundStyle && isModernSystem(os) ? services.backgroundStyle() : std::nullopt, host.scheme);
    return out;
}

} // namespace

WidgetEntryDrawing batteriesEntryView(const BatteriesEntry& entry, const WidgetHostEnvironment& host,
                                      const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    // The closure captures by reference, which holds because readEnvironment calls it before
    // returning and does not store it. The same goes for the two views below.
    return readEnvironment(
        entry, entry.config.monochrome, host, os, services,
        [&](const widgetmodel::WidgetSnapshot* snapshot, const widgetviews::WidgetEnvironment& env) {
            return widgetviews::BatteriesWidgetContentView{snapshot, entry.config, env.context}.body(env);
        });
}

WidgetEntryDrawing macBatteryEntryView(const MacBatteryEntry& entry, const WidgetHostEnvironment& host,
                                       const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    return readEnvironment(
        entry, entry.config.monochrome, host, os, services,
        [&](const widgetmodel::WidgetSnapshot* snapshot, const widgetviews::WidgetEnvironment& env) {
            return widgetviews::MacBatteryWidgetContentView{snapshot, entry.config, env.context}.body(env);
        });
}

WidgetEntryDrawing deviceEntryView(const DeviceEntry& entry, const WidgetHostEnvironment& host,
                                   const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    return readEnvironment(
        entry, entry.config.monochrome, host, os, services,
        [&](const widgetmodel::WidgetSnapshot* snapshot, const widgetviews::WidgetEnvironment& env) {
            return widgetviews::DeviceWidgetContentView{snapshot, entry.config, env.context}.body(env);
        });
}

} // namespace widgetext
