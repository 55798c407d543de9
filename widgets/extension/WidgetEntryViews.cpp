#include "widgets/extension/WidgetEntryViews.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/SystemColor.h"
#include "widgets/model/WidgetShared.h"
#include "widgets/views/BatteriesWidgetContentView.h"
#include "widgets/views/DeviceWidgetContentView.h"
#include "widgets/views/MacBatteryWidgetContentView.h"

using namespace widgetdraw;

bool isModernSystem(const platform::OperatingSystemVersion& os)
{
    return os.major >= 26;
}

namespace WidgetEnvironmentReader {

WidgetRenderContext renderContext(const WidgetHostEnvironment& host, const QDateTime& date, bool isPlaceholder)
{
    WidgetRenderContext out;
    out.family = host.family;
    out.mode = host.renderingMode == WidgetRenderingMode::accented  ? WidgetRenderContext::Mode::accented
               : host.renderingMode == WidgetRenderingMode::vibrant ? WidgetRenderContext::Mode::vibrant
                                                                    : WidgetRenderContext::Mode::fullColor;
    out.showsBackground = host.showsBackground;
    out.now = date;
    out.isPlaceholder = isPlaceholder;
    return out;
}

WidgetRenderContext monochromeRule(WidgetRenderContext context, bool monochrome)
{
    if (monochrome && context.mode == WidgetRenderContext::Mode::fullColor)
        context.mode = WidgetRenderContext::Mode::vibrant;
    return context;
}

WidgetFreshness freshness(const WidgetSnapshot* snapshot, const QDateTime& date)
{
    return snapshot ? widgetFreshness(*snapshot, date) : WidgetFreshness::fresh;
}

QLocale locale(const WidgetSnapshot* snapshot, const QLocale& host)
{
    if (snapshot && snapshot->languageCode && !snapshot->languageCode->isEmpty())
        return QLocale(*snapshot->languageCode);
    return host;
}

bool showsRefreshButton(WidgetFreshness freshness)
{
    return freshness == WidgetFreshness::aging || freshness == WidgetFreshness::stale;
}

QUrl tapURL(const WidgetSnapshot* snapshot, WidgetFreshness freshness, const QUrl& url)
{
    using Links = WidgetShared::URLs;
    if (!snapshot) return Links::settings();
    if (freshness == WidgetFreshness::stale || freshness == WidgetFreshness::notRunning) return Links::open();
    if (snapshot->devices.empty() && snapshot->bluetoothStatus) {
        switch (*snapshot->bluetoothStatus) {
        case WidgetBluetoothStatus::monitoringOff:
            return Links::devices();
        case WidgetBluetoothStatus::notDetermined:
            return Links::open();
        case WidgetBluetoothStatus::denied:
        case WidgetBluetoothStatus::poweredOff:
            return Links::bluetooth();
        case WidgetBluetoothStatus::authorized:
            break;
        }
    }
    return url;
}

Node background(const platform::OperatingSystemVersion& os, const std::optional<QString>& style, ColorScheme scheme)
{
    if (!isModernSystem(os)) return WidgetTheme::background(scheme);
    return WidgetTheme::containerBackground(WidgetTheme::backgroundStyle(style), scheme, true);
}

Node refreshButton(const WidgetEnvironment& env)
{
    const QColor circle = env.primary(0.08);
    Node glyph = symbol("arrow.clockwise"_sym, {9, FontWeight::bold, env.secondary()}).padding(5);
    Node disc = canvas([circle](QSizeF size) {
        QPainterPath path;
        const double d = std::min(size.width(), size.height());
        path.addEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
        return std::vector<ShapeOp>{fillOp(QStringLiteral("circle"), path, circle)};
    });
    // The circle behind the glyph takes the glyph's box (the symbol's 1.25 × its size, inset 5 on every side).
    constexpr double kSide = 9 * 1.25 + 2 * 5;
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
    const WidgetSnapshot* snapshot = entry.snapshot ? &*entry.snapshot : nullptr;
    WidgetEntryDrawing out;
    out.context = reader::renderContext(host, entry.date, entry.isPlaceholder);
    const WidgetFreshness freshness = reader::freshness(snapshot, entry.date);

    WidgetEnvironment env;
    env.context = reader::monochromeRule(out.context, monochrome);
    env.scheme = host.scheme;
    env.translator = WidgetTranslator::forLanguage(reader::locale(snapshot, host.locale).bcp47Name());
    out.languageCode = env.translator.code();

    Node content = makeContent(snapshot, env);
    out.refreshButton = reader::showsRefreshButton(freshness);
    if (out.refreshButton)
        content = std::move(content).fill().overlay(reader::refreshButton(env), kBottomTrailingAlignment);
    out.tapURL = reader::tapURL(snapshot, freshness, WidgetShared::URLs::settings());
    out.content = std::move(content).fill().link(out.tapURL.toString());
    out.background = reader::background(
        os, services.backgroundStyle && isModernSystem(os) ? services.backgroundStyle() : std::nullopt, host.scheme);
    return out;
}

} // namespace

WidgetEntryDrawing batteriesEntryView(const BatteriesEntry& entry, const WidgetHostEnvironment& host,
                                      const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    return readEnvironment(entry, entry.config.monochrome, host, os, services,
                           [&](const WidgetSnapshot* snapshot, const WidgetEnvironment& env) {
                               return BatteriesWidgetContentView{snapshot, entry.config, env.context}.body(env);
                           });
}

WidgetEntryDrawing macBatteryEntryView(const MacBatteryEntry& entry, const WidgetHostEnvironment& host,
                                       const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    return readEnvironment(entry, entry.config.monochrome, host, os, services,
                           [&](const WidgetSnapshot* snapshot, const WidgetEnvironment& env) {
                               return MacBatteryWidgetContentView{snapshot, entry.config, env.context}.body(env);
                           });
}

WidgetEntryDrawing deviceEntryView(const DeviceEntry& entry, const WidgetHostEnvironment& host,
                                   const platform::OperatingSystemVersion& os, const ExtensionServices& services)
{
    return readEnvironment(entry, entry.config.monochrome, host, os, services,
                           [&](const WidgetSnapshot* snapshot, const WidgetEnvironment& env) {
                               return DeviceWidgetContentView{snapshot, entry.config, env.context}.body(env);
                           });
}
