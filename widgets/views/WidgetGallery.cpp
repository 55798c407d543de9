/*
 * Renders the widgets outside their host, as pictures with matching JSON trees, from a list of
 * prepared states. A state bundles a snapshot, the settings, the sizes to draw and the moment
 * taken as now; galleryEnvironment and widgetContent turn it into a view's node tree, and
 * paintWidget lays that out and paints it with wallpaper, shadow and edge. renderWidgetGallery
 * collects the built-in states and those read from fixture folders, writes one picture and one
 * JSON file for each combination, then the contact sheets. Time comes from the states and never
 * from the clock, so ages and labels do not depend on when it runs.
 */
#include "widgets/views/WidgetGallery.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "widgets/model/WidgetSnapshotCodec.h"
#include "widgets/views/BatteriesWidgetContentView.h"
#include "widgets/views/DeviceWidgetContentView.h"
#include "widgets/views/MacBatteryWidgetContentView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QPainter>

#include <map>

using namespace kit;

namespace widgetviews {

// Sizes in points, shared by the single pictures and the contact sheets, so both reserve the space
// that paintWidget fills. The return after the switch covers a value outside the enumeration,
// which is drawn as small.
QSizeF widgetFamilySize(widgetmodel::WidgetFamily family)
{
    switch (family) {
    case widgetmodel::WidgetFamily::systemSmall:
        return {170, 170};
    case widgetmodel::WidgetFamily::systemMedium:
        return {364, 170};
    case widgetmodel::WidgetFamily::systemLarge:
        return {364, 376};
    case widgetmodel::WidgetFamily::systemExtraLarge:
        return {748, 376};
    }
    return {170, 170};
}

namespace {

using Family = widgetmodel::WidgetFamily;
constexpr Family kSmall = Family::systemSmall, kMedium = Family::systemMedium, kLarge = Family::systemLarge,
                 kExtraLarge = Family::systemExtraLarge;

// A connected device of the generic kind whose key is also its only alias. An empty percent is
// passed on as unknown and not as 0.
widgetmodel::WidgetDevice device(QString key, QString name, QString symbolName, std::optional<std::int64_t> percent,
                                 const QDateTime& seen, bool charging = false)
{
    widgetmodel::WidgetDevice d;
    d.key = key;
    d.aliasIDs = {key};
    d.name = std::move(name);
    d.kindRaw = QStringLiteral("generic");
    d.symbolName = std::move(symbolName);
    d.percent = percent;
    d.isCharging = charging;
    d.isConnected = true;
    d.lastSeen = seen;
    return d;
}

// The remembered form of a device: same identity and last level, but with its own time of last
// contact. The fields are filled by position, so their order must follow the declaration of
// WidgetKnownDevice.
widgetmodel::WidgetKnownDevice remembered(const widgetmodel::WidgetDevice& d, const QDateTime& seen)
{
    return {d.key, d.aliasIDs, d.name, d.kindRaw, d.symbolName, seen, d.percent};
}

// Sixteen devices, enough to fill the extra-large list's two columns.
std::vector<widgetmodel::WidgetDevice> manyDevices(const QDateTime& now)
{
    const struct {
        const char* name;
        const char* symbolName;
        int percent;
        bool charging;
    } rows[] = {
        {"Robin's AirPods Pro", "airpods.pro", 58, false},
        {"Magic Keyboard", "keyboard", 91, false},
        {"Magic Mouse", "magicmouse", 7, false},
        {"iPhone", "iphone", 83, true},
        {"AirPods Max", "airpods.max", 44, false},
        {"Magic Trackpad", "inset.filled.bottomhalf.rectangle", 66, false},
        {"Jules' iPad", "ipad", 32, false},
        {"Apple Watch", "applewatch", 76, true},
        {"Game Controller", "gamecontroller", 15, false},
        {"Studio Headphones", "headphones", 52, false},
        {"Travel Mouse", "computermouse", 100, false},
        {"Office Keyboard", "keyboard", 27, false},
        {"Sam's iPhone", "iphone", 12, false},
        {"Earbuds", "earbuds", 69, false},
        {"Kitchen iPad", "ipad", 95, true},
        {"Spare AirPods", "airpods", 3, false},
    };
    std::vector<widgetmodel::WidgetDevice> out;
    int i = 0;
    for (const auto& row : rows)
        out.push_back(device(QStringLiteral("dev:%1").arg(++i, 8, 16, QLatin1Char('0')), QString::fromUtf8(row.name),
                             QString::fromLatin1(row.symbolName), row.percent, now, row.charging));
    return out;
}

// Fills what every state needs and leaves the settings of the three widgets and showModes at their
// defaults, which the callers adjust afterwards.
WidgetGalleryState make(QString name, WidgetKind kind, std::vector<Family> families,
                        std::optional<widgetmodel::WidgetSnapshot> snapshot, const QDateTime& now)
{
    WidgetGalleryState s;
    s.name = std::move(name);
    s.kind = kind;
    s.families = std::move(families);
    s.snapshot = std::move(snapshot);
    s.now = now;
    return s;
}

} // namespace

// Builds the built-in states in the order in which they appear on the contact sheets. All times
// are offsets from the now passed in, and the names become file names, so they must be unique and
// fit for a path.
std::vector<WidgetGalleryState> widgetGalleryStates(const QDateTime& now)
{
    const widgetmodel::WidgetSnapshot sample = widgetmodel::WidgetSnapshot::sample(now);
    std::vector<WidgetGalleryState> out;
    // The snapshot is taken by value, so a state owns its copy. The blocks below rely on this when
    // they change a local snapshot and use it again for the next state. adjust runs on the
    // finished state just before it is stored.
    const auto batteries = [&](QString name, std::vector<Family> families,
                               std::optional<widgetmodel::WidgetSnapshot> snapshot, auto adjust) {
        WidgetGalleryState s =
            make(std::move(name), WidgetKind::batteries, std::move(families), std::move(snapshot), now);
        adjust(s);
        out.push_back(std::move(s));
    };
    // For states that need no change beyond their snapshot.
    const auto none = [](WidgetGalleryState&) {};
    const std::vector<Family> all{kSmall, kMedium, kLarge, kExtraLarge};
    const std::vector<Family> smallMedium{kSmall, kMedium};

    // All batteries.
    batteries(QStringLiteral("batteries-sample"), all, sample, [](WidgetGalleryState& s) { s.showModes = true; });
    batteries(QStringLiteral("batteries-list"), all, sample,
              [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::list; });
    batteries(QStringLiteral("batteries-bars"), smallMedium, sample,
              [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::bars; });
    batteries(QStringLiteral("batteries-rings"), {kLarge, kExtraLarge}, sample,
              [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::rings; });
    batteries(QStringLiteral("batteries-rings-without-names"), {kMedium, kLarge}, sample, [](WidgetGalleryState& s) {
        s.batteries.style = widgetmodel::WidgetLayoutStyle::rings;
        s.batteries.showNames = false;
    });
    {
        // Only the device list is replaced; the Mac and the rest of the snapshot stay those of the
        // sample.
        widgetmodel::WidgetSnapshot many = sample;
        many.devices = manyDevices(now);
        batteries(QStringLiteral("batteries-sixteen-devices"), {kLarge, kExtraLarge}, many, none);
        batteries(QStringLiteral("batteries-sixteen-devices-list"), {kExtraLarge}, many,
                  [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::list; });
        batteries(QStringLiteral("batteries-twelve-rings"), {kLarge, kExtraLarge}, many,
                  [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::rings; });
    }
    {
        widgetmodel::WidgetSnapshot pins = sample;
        pins.devices.clear();
        // No device is connected, just two remembered ones, last seen ten minutes and two hours
        // ago. The indexes need a sample with at least three devices.
        pins.knownDevices = {remembered(sample.devices[0], now.addSecs(-600)),
                             remembered(sample.devices[2], now.addSecs(-7200))};
        batteries(QStringLiteral("batteries-away"), smallMedium, pins, [](WidgetGalleryState& s) {
            s.batteries.selection = widgetmodel::WidgetDeviceSelection::menuBarPins;
            s.batteries.includeMac = false;
            s.batteries.style = widgetmodel::WidgetLayoutStyle::list;
        });
        // The state before this holds its own copy, so the new status affects only the next one.
        pins.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::denied;
        batteries(QStringLiteral("batteries-mac-only-bluetooth-denied"), smallMedium, pins, none);
    }
    {
        widgetmodel::WidgetSnapshot aging = sample;
        // 2000 seconds are a little over 33 minutes: old enough to be meant as aging, yet below
        // the hour after which the views answer that the app is not running. The other aging
        // states keep below the same hour, at 1900, 2400 and 3000 seconds.
        aging.generatedAt = now.addSecs(-2000);
        batteries(QStringLiteral("batteries-aging"), smallMedium, aging, none);
        widgetmodel::WidgetSnapshot quit = sample;
        // The snapshot's time is left alone, so here the flag and not the age is what changes from
        // the sample.
        quit.appIsRunning = false;
        batteries(QStringLiteral("batteries-not-running"), smallMedium, quit, none);
        batteries(QStringLiteral("batteries-no-snapshot"), smallMedium, std::nullopt, none);
    }
    {
        widgetmodel::WidgetSnapshot empty = sample;
        empty.devices.clear();
        empty.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::monitoringOff;
        // With the device list empty and the Mac switched off, nothing is left to show, so the
        // Bluetooth status is the one thing that differs between the next three states.
        const auto withoutMac = [](WidgetGalleryState& s) { s.batteries.includeMac = false; };
        batteries(QStringLiteral("batteries-monitoring-off"), smallMedium, empty, withoutMac);
        empty.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::poweredOff;
        batteries(QStringLiteral("batteries-bluetooth-off"), {kMedium}, empty, withoutMac);
        empty.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::authorized;
        batteries(QStringLiteral("batteries-no-devices-yet"), smallMedium, empty, withoutMac);
        // Here the snapshot has its devices, and the selection is what narrows the view: a custom
        // choice of a single key, with the Mac left out.
        batteries(QStringLiteral("batteries-devices-away"), smallMedium, sample, [](WidgetGalleryState& s) {
            s.batteries.selection = widgetmodel::WidgetDeviceSelection::custom;
            s.batteries.customKeys = {QStringLiteral("dev:forgotten")};
            s.batteries.includeMac = false;
        });
    }
    {
        widgetmodel::WidgetSnapshot german = sample;
        // The language travels inside the snapshot, from which galleryEnvironment builds the
        // translator, so the state itself needs no language setting. The snapshot is aged too,
        // which brings the freshness label into the translated picture.
        german.languageCode = QStringLiteral("de");
        german.generatedAt = now.addSecs(-1900);
        batteries(QStringLiteral("batteries-german-aging"), {kMedium, kLarge}, german,
                  [](WidgetGalleryState& s) { s.batteries.style = widgetmodel::WidgetLayoutStyle::list; });
    }

    // Mac battery.
    const auto mac = [&](QString name, std::optional<widgetmodel::WidgetSnapshot> snapshot, auto adjust) {
        WidgetGalleryState s = make(std::move(name), WidgetKind::mac, smallMedium, std::move(snapshot), now);
        adjust(s);
        out.push_back(std::move(s));
    };
    // Returns a changed copy, so the cases below all start from the same sample and do not build
    // on each other. The sample must contain a Mac, as it is dereferenced without a test.
    const auto withMac = [&](auto change) {
        widgetmodel::WidgetSnapshot s = sample;
        change(*s.mac);
        return s;
    };
    mac(QStringLiteral("mac-sample"), sample, [](WidgetGalleryState& s) { s.showModes = true; });
    mac(QStringLiteral("mac-ring"), sample, [](WidgetGalleryState& s) {
        s.mac.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
        s.showModes = true;
    });
    // Both holds are set to show which one wins: as long as the sample carries a limit,
    // macStateLine tests the app's hold first and the system's line does not appear.
    mac(QStringLiteral("mac-held-by-ambrel"), withMac([](widgetmodel::WidgetMacBattery& m) {
            m.percent = 80;
            m.isChargingBattery = false;
            m.isHeldByAmbrel = true;
            m.isHeldBySystem = true;
        }),
        none);
    // Several rules meet here. The state line is the discharge to 50% and not Low Power Mode,
    // which only the leaf in the medium header shows; the limit replaces the remaining time among
    // the details; and 63 is the lowest level with the 75percent glyph.
    mac(QStringLiteral("mac-discharging-low-power"), withMac([](widgetmodel::WidgetMacBattery& m) {
            m.percent = 63;
            m.isPluggedIn = false;
            m.isChargingBattery = false;
            m.isDischargingByAmbrel = true;
            m.isLowPowerMode = true;
            m.chargeLimitPercent = 50;
        }),
        [](WidgetGalleryState& s) { s.mac.segmentedBar = true; });
    // Without a limit macStateLine skips its first block. A level of 8 takes the 0percent glyph,
    // the lowest step.
    mac(QStringLiteral("mac-low-on-battery"), withMac([](widgetmodel::WidgetMacBattery& m) {
            m.percent = 8;
            m.isPluggedIn = false;
            m.isChargingBattery = false;
            m.timeRemainingText = QStringLiteral("24m");
            m.chargeLimitPercent.reset();
        }),
        none);
    // The limit of the sample is kept here, and 14 is just above the bound of 12, so the glyph is
    // 25percent.
    mac(QStringLiteral("mac-low-ring"), withMac([](widgetmodel::WidgetMacBattery& m) {
            m.percent = 14;
            m.isPluggedIn = false;
            m.isChargingBattery = false;
            m.timeRemainingText = QStringLiteral("41m");
        }),
        [](WidgetGalleryState& s) { s.mac.gauge = widgetmodel::WidgetMacGaugeStyle::ring; });
    // The symbol is replaced as well because the message view for a Mac without a battery shows
    // the record's own symbol.
    mac(QStringLiteral("mac-no-battery"), withMac([](widgetmodel::WidgetMacBattery& m) {
            m.hasBattery = false;
            m.symbolName = QStringLiteral("macmini");
        }),
        none);
    {
        widgetmodel::WidgetSnapshot noMac = sample;
        // The second way into the setup state: a snapshot exists but has no Mac in it.
        noMac.mac.reset();
        mac(QStringLiteral("mac-setup"), noMac, none);
        widgetmodel::WidgetSnapshot quit = sample;
        quit.appIsRunning = false;
        mac(QStringLiteral("mac-not-running"), quit, none);
        widgetmodel::WidgetSnapshot aging = sample;
        aging.generatedAt = now.addSecs(-3000);
        mac(QStringLiteral("mac-aging"), aging, none);
    }

    // Single device.
    const auto single = [&](QString name, std::optional<widgetmodel::WidgetSnapshot> snapshot, auto adjust) {
        WidgetGalleryState s = make(std::move(name), WidgetKind::device, {kSmall}, std::move(snapshot), now);
        adjust(s);
        out.push_back(std::move(s));
    };
    single(QStringLiteral("device-sample"), sample, [](WidgetGalleryState& s) { s.showModes = true; });
    single(QStringLiteral("device-airpods"), sample,
           [](WidgetGalleryState& s) { s.device.deviceKey = QStringLiteral("sample:airpodspro"); });
    single(QStringLiteral("device-iphone-charging-no-name"), sample, [](WidgetGalleryState& s) {
        s.device.deviceKey = QStringLiteral("sample:iphone");
        s.device.showName = false;
    });
    single(QStringLiteral("device-this-mac"), sample,
           [](WidgetGalleryState& s) { s.device.deviceKey = QStringLiteral("mac:this"); });
    {
        widgetmodel::WidgetSnapshot away = sample;
        // The assignment replaces the whole list of remembered devices, so this one, seen 15
        // minutes ago at 46%, is the only one. It is not in the list of current devices, which
        // makes it away.
        away.knownDevices = {
            remembered(device(QStringLiteral("dev:travelmouse"), QStringLiteral("Robin's Travel Mouse"),
                              QStringLiteral("computermouse"), 46, now),
                       now.addSecs(-900))};
        single(QStringLiteral("device-away"), away,
               [](WidgetGalleryState& s) { s.device.deviceKey = QStringLiteral("dev:travelmouse"); });
        widgetmodel::WidgetSnapshot aging = sample;
        aging.generatedAt = now.addSecs(-2400);
        single(QStringLiteral("device-aging"), aging, none);
        widgetmodel::WidgetSnapshot quit = sample;
        quit.appIsRunning = false;
        single(QStringLiteral("device-not-running"), quit, none);
        single(QStringLiteral("device-no-snapshot"), std::nullopt, none);
        // Devices and Mac are both removed so that nothing is left to choose. The Bluetooth prompt
        // needs an empty list together with a status other than authorized.
        widgetmodel::WidgetSnapshot denied = sample;
        denied.devices.clear();
        denied.mac.reset();
        denied.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::denied;
        single(QStringLiteral("device-bluetooth-denied"), denied, none);
        single(QStringLiteral("device-not-found"), sample,
               [](WidgetGalleryState& s) { s.device.deviceKey = QStringLiteral("dev:forgotten"); });
    }
    return out;
}

// Reads the snapshots of one folder and makes three states of each, one per widget. Files are
// taken in name order, which keeps the sheets stable between runs; a folder that is missing or has
// no JSON files yields an empty list and no error.
std::vector<WidgetGalleryState> widgetFixtureStates(const QString& folder)
{
    std::vector<WidgetGalleryState> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened, is larger than 1 MiB or does not decode is passed over
        // without a message, so a fixture absent from the output points to one of these.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) continue;
        const std::optional<widgetmodel::WidgetSnapshot> snapshot =
            widgetmodel::WidgetSnapshotDecoder::shared().decode(file.readAll());
        if (!snapshot) continue;
        // The prefix keeps fixture names apart from the built-in ones. Only the last suffix is
        // dropped: a file named a.b.json gives fixture-a.b.
        const QString stem = QStringLiteral("fixture-") + QFileInfo(name).completeBaseName();
        // The moment of viewing is set one minute after the snapshot was made, so a fixture does
        // not turn stale as its file gets older.
        const QDateTime now = snapshot->generatedAt.addSecs(60);
        out.push_back(make(stem + QStringLiteral("-batteries"), WidgetKind::batteries,
                           {kSmall, kMedium, kLarge, kExtraLarge}, snapshot, now));
        out.push_back(make(stem + QStringLiteral("-mac"), WidgetKind::mac, {kSmall, kMedium}, snapshot, now));
        out.push_back(make(stem + QStringLiteral("-device"), WidgetKind::device, {kSmall}, snapshot, now));
    }
    return out;
}

// Builds the tree of the view that belongs to the state's kind. The view gets the same context as
// the environment, so size, mode and time agree in both.
Node widgetContent(const WidgetGalleryState& state, const WidgetEnvironment& env)
{
    // The pointer leads into the state, which must stay alive while the view builds its tree. A
    // state without a snapshot passes null, which the views treat as not set up.
    const widgetmodel::WidgetSnapshot* snapshot = state.snapshot ? &*state.snapshot : nullptr;
    switch (state.kind) {
    case WidgetKind::batteries:
        return BatteriesWidgetContentView{snapshot, state.batteries, env.context}.body(env);
    case WidgetKind::mac:
        return MacBatteryWidgetContentView{snapshot, state.mac, env.context}.body(env);
    case WidgetKind::device:
        return DeviceWidgetContentView{snapshot, state.device, env.context}.body(env);
    }
    return empty();
}

// Joins what the state fixes, the time and the snapshot's language, with what varies between
// pictures, the size, mode and scheme.
WidgetEnvironment galleryEnvironment(const WidgetGalleryState& state, widgetmodel::WidgetFamily family,
                                     WidgetRenderContext::Mode mode, ColorScheme scheme)
{
    WidgetEnvironment env;
    env.context.family = family;
    env.context.mode = mode;
    env.context.now = state.now;
    env.scheme = scheme;
    // The locale is fixed to US English and not read from the system, so the same state gives the
    // same texts on machines with other settings.
    env.translator = WidgetTranslator::forSnapshot(state.snapshot ? &*state.snapshot : nullptr,
                                                   QLocale(QLocale::English, QLocale::UnitedStates));
    return env;
}

// The gradient runs from corner to corner of the given area: the small area around a single
// picture, or the whole of a contact sheet.
void paintWidgetWallpaper(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (scheme == ColorScheme::dark) {
        gradient.setColorAt(0, QColor(0x1C, 0x2A, 0x48));
        gradient.setColorAt(1, QColor(0x3A, 0x24, 0x48));
    } else {
        gradient.setColorAt(0, QColor(0x9C, 0xC2, 0xEE));
        gradient.setColorAt(1, QColor(0xD6, 0xB4, 0xE0));
    }
    painter.fillRect(rect, gradient);
}

void paintWidgetShadow(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Three faint layers from the largest to the smallest, overlapping so that the shadow is
    // darkest next to the widget. The shift down cancels the growth at the top: for i = 3 the
    // layer reaches 3 points out at the sides, 6 below and none above. The corner radius grows
    // with the outline to keep the curves parallel.
    for (int i = 3; i >= 1; --i)
        painter.fillPath(continuousRoundedRect(frame.translated(0, i).adjusted(-i, -i, i, i), kWidgetCornerRadius + i),
                         QColor(0, 0, 0, 10));
    painter.restore();
}

void paintWidgetEdge(QPainter& painter, const QRectF& frame, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is 0.5 wide and centred on its path, so an inset of 0.25 makes its outer side end
    // exactly at the frame.
    painter.strokePath(continuousRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), kWidgetCornerRadius),
                       QPen(withOpacity(systemColor(SystemColor::label, scheme), 0.12), 0.5));
    painter.restore();
}

namespace {

// The widget at `origin`: a soft shadow, the container clipped to its rounded shape, its background and content.
void paintWidget(QPainter& painter, QPointF origin, const WidgetGalleryState& state, const WidgetEnvironment& env,
                 QJsonObject* dumpOut)
{
    const QSizeF size = widgetFamilySize(env.context.family);
    const QRectF frame(origin, size);
    const QPainterPath shape = continuousRoundedRect(frame, kWidgetCornerRadius);
    // Painted before the clip is set, since the shadow lies outside the widget's shape and would
    // be cut away by it.
    paintWidgetShadow(painter, frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is fixed in the coordinates valid at this moment and does not move with the
    // translations that follow, so it has to be set before them.
    painter.setClipPath(shape);
    const bool tinted = env.context.mode != WidgetRenderContext::Mode::fullColor;
    const Node background = WidgetTheme::containerBackground(
        tinted ? WidgetTheme::BackgroundStyle::thin : WidgetTheme::BackgroundStyle::regular, env.scheme, true);
    // The background is laid out at the full size and painted without options, so the tint below
    // applies to the content alone.
    const Placed backgroundTree = layout(background, size);
    painter.translate(origin);
    paint(painter, backgroundTree);
    const QSizeF content = size.shrunkBy(
        QMarginsF(kWidgetContentMargin, kWidgetContentMargin, kWidgetContentMargin, kWidgetContentMargin));
    const Node root = widgetContent(state, env);
    const Placed tree = layout(root, content);
    // Adds to the translation above: the content starts at the origin plus the margin, which
    // matches the size reduced by one margin on each side.
    painter.translate(kWidgetContentMargin, kWidgetContentMargin);
    PaintOptions options;
    // The views pick colours by mode while building the tree; this sets the matching treatment for
    // painting, and both follow from the same context.
    options.tint = env.context.mode == WidgetRenderContext::Mode::accented  ? PaintOptions::Tint::accented
                   : env.context.mode == WidgetRenderContext::Mode::vibrant ? PaintOptions::Tint::vibrant
                                                                            : PaintOptions::Tint::none;
    paint(painter, tree, options);
    painter.restore();
    // After the restore the clip and translations are gone, so the edge is drawn in the caller's
    // coordinates and on top of the content.
    paintWidgetEdge(painter, frame, env.scheme);
    // Only the content tree is dumped; background, shadow and edge appear in the picture alone.
    if (dumpOut) *dumpOut = dump(tree);
}

QString familyName(widgetmodel::WidgetFamily family)
{
    return rawValue(family);
}

QString modeName(WidgetRenderContext::Mode mode)
{
    switch (mode) {
    case WidgetRenderContext::Mode::fullColor:
        return QStringLiteral("fullColor");
    case WidgetRenderContext::Mode::accented:
        return QStringLiteral("accented");
    case WidgetRenderContext::Mode::vibrant:
        return QStringLiteral("vibrant");
    }
    return {};
}

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

constexpr WidgetRenderContext::Mode kModes[] = {
    WidgetRenderContext::Mode::fullColor, WidgetRenderContext::Mode::accented, WidgetRenderContext::Mode::vibrant};

// One row of a contact sheet: a caption over the state's widgets side by side.
struct SheetRow {
    // Points into the caller's list of states, which must neither grow nor go away while rows
    // refer to it.
    const WidgetGalleryState* state;
    WidgetRenderContext::Mode mode;
};

// Works in two passes, one to measure and one to paint. Both walk the rows with the same caption,
// gap and row height, so a change to one pass needs the same change in the other, or widgets would
// overlap or leave the canvas.
QImage contactSheet(const std::vector<SheetRow>& rows, ColorScheme scheme)
{
    constexpr double margin = 32, gap = 24, caption = 26;
    double width = 0, height = margin;
    for (const SheetRow& row : rows) {
        double rowWidth = 0, rowHeight = 0;
        for (widgetmodel::WidgetFamily family : row.state->families) {
            const QSizeF s = widgetFamilySize(family);
            rowWidth += s.width() + gap;
            rowHeight = std::max(rowHeight, s.height());
        }
        // Each widget added a gap after itself, and the last one is taken off again. A row of
        // small and medium is 170 + 24 + 364 = 558 wide; a sheet with that row alone measures 622
        // by 260.
        width = std::max(width, rowWidth - gap);
        height += caption + rowHeight + gap;
    }
    const QSizeF size(width + 2 * margin, height + margin - gap);
    return renderCanvas(size, 1, [&](QPainter& painter, const QRectF& bounds) {
        paintWidgetWallpaper(painter, bounds, scheme);
        painter.setRenderHint(QPainter::TextAntialiasing);
        double y = margin;
        for (const SheetRow& row : rows) {
            painter.setFont(systemFont(12, FontWeight::semibold));
            painter.setPen(scheme == ColorScheme::dark ? QColor(255, 255, 255, 210) : QColor(0, 0, 0, 190));
            // The text's baseline is 16 points into the caption's 26, which leaves 10 points
            // between it and the widgets.
            painter.drawText(QPointF(margin, y + 16), row.state->name + QStringLiteral(" · ") + modeName(row.mode));
            y += caption;
            double x = margin, rowHeight = 0;
            for (widgetmodel::WidgetFamily family : row.state->families) {
                // A sheet serves as a picture only, so no dump is asked for.
                paintWidget(painter, QPointF(x, y), *row.state,
                            galleryEnvironment(*row.state, family, row.mode, scheme), nullptr);
                const QSizeF s = widgetFamilySize(family);
                x += s.width() + gap;
                rowHeight = std::max(rowHeight, s.height());
            }
            y += rowHeight + gap;
        }
    });
}

} // namespace

// One widget as a picture together with its dump. Both come from the same layout pass in
// paintWidget, so the rectangles in the dump describe what was painted.
RenderedWidget renderWidget(const WidgetGalleryState& state, widgetmodel::WidgetFamily family,
                            WidgetRenderContext::Mode mode, ColorScheme scheme, qreal ratio)
{
    RenderedWidget out;
    const WidgetEnvironment env = galleryEnvironment(state, family, mode, scheme);
    const QSizeF size = widgetFamilySize(family);
    // Leaves wallpaper around the widget and room for the shadow, which reaches 6 points at most.
    // A small widget gives a picture of 194 by 194 points.
    constexpr double border = 12;
    out.image = renderCanvas(size.grownBy(QMarginsF(border, border, border, border)), ratio,
                             [&](QPainter& painter, const QRectF& bounds) {
                                 paintWidgetWallpaper(painter, bounds, scheme);
                                 paintWidget(painter, QPointF(border, border), state, env, &out.dump);
                             });
    return out;
}

// Returns the paths of all files written, or the message of the first failure. It stops at that
// failure, and files written before it stay in the folder.
platform::Result<QStringList, QString> renderWidgetGallery(const QString& dir, const QStringList& fixtureFolders)
{
    using GalleryResult = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return GalleryResult::failure(QStringLiteral("Cannot create the folder %1").arg(dir));
    const QDir folder(dir);
    QStringList written;
    // A fixed moment in UTC, so neither the clock nor the local time zone changes the built-in
    // states.
    const QDateTime now(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
    std::vector<WidgetGalleryState> states = widgetGalleryStates(now);
    for (const QString& fixtures : fixtureFolders) {
        std::vector<WidgetGalleryState> more = widgetFixtureStates(fixtures);
        // From here on the list must not change: the sheet rows built further down keep pointers
        // to its elements.
        states.insert(states.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    for (const WidgetGalleryState& state : states) {
        for (widgetmodel::WidgetFamily family : state.families) {
            // A state with four sizes gives 4 x 3 x 2 = 24 pictures and as many JSON files.
            for (WidgetRenderContext::Mode mode : kModes) {
                for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                    const RenderedWidget rendered = renderWidget(state, family, mode, scheme);
                    // The name is the only thing that separates the files of two states, so a
                    // second state with the same name would write over the first one's files.
                    const QString stem = QStringLiteral("%1-%2-%3-%4")
                                             .arg(state.name, familyName(family), modeName(mode), schemeName(scheme));
                    const QString png = folder.filePath(stem + QStringLiteral(".png"));
                    // Light compression: hundreds of pictures, read once by a reviewer.
                    if (!rendered.image.save(png, "PNG", 80))
                        return GalleryResult::failure(QStringLiteral("Cannot write %1").arg(png));
                    // The parts of the file name are stored as fields too, so a reader of the tree
                    // does not have to take the name apart.
                    QJsonObject document{{QStringLiteral("state"), state.name},
                                         {QStringLiteral("family"), familyName(family)},
                                         {QStringLiteral("mode"), modeName(mode)},
                                         {QStringLiteral("scheme"), schemeName(scheme)},
                                         {QStringLiteral("tree"), rendered.dump}};
                    QFile json(folder.filePath(stem + QStringLiteral(".json")));
                    if (!json.open(QIODevice::WriteOnly) ||
                        json.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) < 0)
                        return GalleryResult::failure(QStringLiteral("Cannot write %1").arg(json.fileName()));
                    written << png << json.fileName();
                }
            }
        }
    }
    // The full sheets, and one per widget (and the modes) that are easier to look through.
    std::vector<SheetRow> rows, modes;
    // One list per widget for its own sheet. A state is entered in full colour here and in the
    // full list; the other modes follow only for states that ask for them.
    std::map<WidgetKind, std::vector<SheetRow>> byKind;
    for (const WidgetGalleryState& state : states) {
        rows.push_back({&state, WidgetRenderContext::Mode::fullColor});
        byKind[state.kind].push_back({&state, WidgetRenderContext::Mode::fullColor});
    }
    for (const WidgetGalleryState& state : states)
        if (state.showModes)
            for (const auto mode : {WidgetRenderContext::Mode::accented, WidgetRenderContext::Mode::vibrant})
                modes.push_back({&state, mode});
    // Copied and not moved, because the same rows also fill a sheet of their own below.
    rows.insert(rows.end(), modes.begin(), modes.end());
    // Looking up a kind creates an empty list if it has no rows, so the pointers are never null. A
    // later lookup does not invalidate them, as a map keeps its elements in place.
    const std::pair<QString, const std::vector<SheetRow>*> sheets[] = {
        {QString(), &rows},
        {QStringLiteral("-batteries"), &byKind[WidgetKind::batteries]},
        {QStringLiteral("-mac"), &byKind[WidgetKind::mac]},
        {QStringLiteral("-device"), &byKind[WidgetKind::device]},
        {QStringLiteral("-modes"), &modes},
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const auto& [suffix, sheetRows] : sheets) {
            // The scheme comes before the suffix, as in widgets-dark-mac.png. Five sheets in two
            // schemes make ten pictures, added to the list after the single files and without JSON
            // beside them.
            const QString path = folder.filePath(QStringLiteral("widgets-%1%2.png").arg(schemeName(scheme), suffix));
            if (!contactSheet(*sheetRows, scheme).save(path, "PNG"))
                return GalleryResult::failure(QStringLiteral("Cannot write %1").arg(path));
            written << path;
        }
    return GalleryResult::success(written);
}

} // namespace widgetviews
