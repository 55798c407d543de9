/*
 * Holds the pinned devices, the icon's place among them and the menu bar segments derived from
 * both the pins and the last device list. An edit works on a copy of the pins, publishes it
 * through setPins(), settles the icon index, saves and then recomputes the segments. Device
 * updates and the repeating tick end in recomputeSegments() as well, which may itself renew
 * lastSeen times. Saving and publishing are separate steps, so each caller has to do both where
 * both are needed.
 */
#include "devices/DefaultsMenuBarDevicePinsManager.h"

#include "foundation/LogManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace devices {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Equal but for lastSeen.
bool onlyLastSeenDiffers(const MenuBarDevicePin& a, const MenuBarDevicePin& b)
{
    // The whole pin is compared after lastSeen is evened out. Equal pins also give true, so the
    // caller rules those out first.
    MenuBarDevicePin c = a;
    c.lastSeen = b.lastSeen;
    return c == b;
}

} // namespace

DefaultsMenuBarDevicePinsManager::DefaultsMenuBarDevicePinsManager(Dependencies dependencies, QObject* parent)
    : MenuBarDevicePinsManager(parent), deps_(std::move(dependencies))
{
    if (!deps_.symbolExists) qFatal("DefaultsMenuBarDevicePinsManager needs a symbol catalogue");
    loadPins();
    // The setter writes the value back, so a stored -3 is corrected to 0 in the defaults. With no
    // stored integer the default place stays and nothing is written.
    if (const auto stored = deps_.defaults.object(key(kIconIndexKey)))
        if (const auto index = stored->asInt64()) setAmbrelIconIndex(*index);
    // Both calls read pins_, so they have to come after loadPins().
    updateTickTimer();
    recomputeSegments();
}

DefaultsMenuBarDevicePinsManager::~DefaultsMenuBarDevicePinsManager()
{
    if (renewalUnsaved_) savePins();
}

void DefaultsMenuBarDevicePinsManager::requireMainThread(const char* operation) const
{
    // The comparison is with the thread this object lives in, which is the main thread only if the
    // manager was created there.
    if (QThread::currentThread() != thread())
        qFatal("MenuBarDevicePinsManager::%s called off the main thread", operation);
}

void DefaultsMenuBarDevicePinsManager::loadPins()
{
    const std::optional<QByteArray> stored = kPinnedDevices.storedIn(deps_.defaults);
    if (!stored) return;
    const QByteArray& data = *stored;
    auto decoded = decodeMenuBarPins(data);
    if (!decoded) {
        deps_.log.log(QStringLiteral("⚠️ Failed to decode menu bar pins: ") + decoded.error());
        // pins_ stays empty and the raw bytes wait here for savePins().
        unreadable_ = data;
        return;
    }
    pins_ = std::move(decoded).value();
}

void DefaultsMenuBarDevicePinsManager::savePins()
{
    // This must come before the write below, which replaces the stored copy of these bytes. The
    // reset makes it happen once per failed load.
    if (unreadable_) {
        kUnreadablePins.writeTo(deps_.defaults, *unreadable_);
        deps_.log.log(QStringLiteral("Unreadable menu bar pins (%1 bytes) kept under %2 before saving new ones")
                          .arg(unreadable_->size())
                          .arg(kUnreadablePins.key()));
        unreadable_.reset();
    }
    kPinnedDevices.writeTo(deps_.defaults, encodeMenuBarPins(pins_));
    lastSaved_ = deps_.scheduler.now();
    // The whole list was just written, pending renewals included, so nothing is left for the
    // destructor to store.
    renewalUnsaved_ = false;
}

void DefaultsMenuBarDevicePinsManager::setPins(std::vector<MenuBarDevicePin> pins)
{
    if (pins == pins_) return;
    // The member is replaced before the signal, so a slot calling pins() sees the new list. In
    // pin() and removePin() the icon index, the stored data and the segments are still the old
    // ones at that moment.
    pins_ = std::move(pins);
    Q_EMIT pinsChanged(pins_);
}

void DefaultsMenuBarDevicePinsManager::renewLastSeen(std::vector<MenuBarDevicePin> pins)
{
    pins_ = std::move(pins);
    renewalUnsaved_ = true;
    const QDateTime now = deps_.scheduler.now();
    // The first renewal of a run is stored at once, as no save has set lastSaved_ yet. After a
    // save at 12:00, one at 12:59 stays in memory and one at 13:00 is written.
    if (!lastSaved_ || lastSaved_->msecsTo(now) >= static_cast<qint64>(kLastSeenSaveInterval.count())) savePins();
}

void DefaultsMenuBarDevicePinsManager::setAmbrelIconIndex(std::int64_t index)
{
    // Nothing of ours writes a negative index; an edited file's one puts the icon first.
    index = std::max<std::int64_t>(index, 0);
    // The write precedes the equality test on purpose of its callers: moveItem() needs an
    // unchanged index stored as well, while the signal is for real changes.
    deps_.defaults.set(key(kIconIndexKey), platform::Value(static_cast<long long>(index)));
    if (index == ambrelIconIndex_) return;
    ambrelIconIndex_ = index;
    Q_EMIT ambrelIconIndexChanged(ambrelIconIndex_);
}

bool DefaultsMenuBarDevicePinsManager::isPinned(const BluetoothDevice& device) const
{
    return firstMatch(pins_, device).has_value();
}

void DefaultsMenuBarDevicePinsManager::pin(const BluetoothDevice& device)
{
    requireMainThread("pin");
    if (isPinned(device)) return;
    // Count and index are taken before setPins() changes the list, because the new index is worked
    // out from the state before the append.
    const std::size_t oldCount = pins_.size();
    const std::int64_t oldIndex = ambrelIconIndex_;
    std::vector<MenuBarDevicePin> pins = pins_;
    pins.push_back(pinFor(device, deps_.scheduler.now()));
    setPins(std::move(pins));
    // A last icon stays last, and the index is written; one among the pins keeps its place untouched.
    const std::int64_t newIndex = iconIndexAfterAppend(oldIndex, oldCount);
    // With two pins, an index of 2 or more lies behind them and is written even if it comes out
    // the same; 0 or 1 is written only if it changes.
    if (newIndex != oldIndex || oldIndex >= static_cast<std::int64_t>(oldCount)) setAmbrelIconIndex(newIndex);
    savePins();
    recomputeSegments();
    updateTickTimer();
    // Posted after the save, so an observer that reads the stored pins finds the new one.
    deps_.notifications.post(key(kPinsDidChangeNotification));
    deps_.log.log(QStringLiteral("Menu bar pin added: %1 (%2 pinned)").arg(device.name).arg(pins_.size()));
    // The test is for a list that was empty just before, so pinning again after the last pin was
    // removed runs this again.
    if (oldCount == 0) setIconColorsToAutoOnFirstPin();
}

void DefaultsMenuBarDevicePinsManager::setIconColorsToAutoOnFirstPin()
{
    const QString automatic = QStringLiteral("auto");
    QStringList changed;
    for (const platform::SettingKey<QString>* setting : deps_.autoOnFirstPin) {
        const std::optional<QString> stored = deps_.defaults.stringForKey(key(setting->name));
        // A setting that was never stored compares unequal too, so it is written and named in the
        // log.
        if (stored != automatic) changed << key(setting->name);
    }
    for (const QString& name : changed)
        deps_.defaults.set(name, platform::Value(automatic));
    if (!changed.isEmpty())
        deps_.log.log(QStringLiteral("Menu bar icon color set to Auto on first device pin (%1)")
                          .arg(changed.join(QStringLiteral(", "))));
}

void DefaultsMenuBarDevicePinsManager::unpin(const BluetoothDevice& device)
{
    // The device is matched as in isPinned(), but the removal goes by the matched pin's own
    // identifier.
    if (const auto index = firstMatch(pins_, device)) removePin(pins_[*index].identifier());
}

void DefaultsMenuBarDevicePinsManager::removePin(const QString& pinID)
{
    requireMainThread("removePin");
    const std::optional<std::size_t> index = firstWithID(pins_, pinID);
    if (!index) return;
    std::vector<MenuBarDevicePin> pins = pins_;
    // Copied before the erase, as the log line at the end still needs it.
    const QString name = pins[*index].name;
    pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(*index));
    setPins(std::move(pins));
    const std::int64_t newIndex = iconIndexAfterRemoval(ambrelIconIndex_, *index);
    if (newIndex != ambrelIconIndex_) setAmbrelIconIndex(newIndex);
    savePins();
    recomputeSegments();
    updateTickTimer();
    deps_.notifications.post(key(kPinsDidChangeNotification));
    deps_.log.log(QStringLiteral("Menu bar pin removed: %1 (%2 pinned)").arg(name).arg(pins_.size()));
}

void DefaultsMenuBarDevicePinsManager::moveItem(const QString& draggedID, const QString& targetID)
{
    requireMainThread("moveItem");
    std::optional<StripMove> move = moveStripItem(pins_, ambrelIconIndex_, draggedID, targetID);
    if (!move) return;
    // When only the icon was dragged and the pins come back equal, this emits nothing. A reorder
    // posts no notification either, since no pin was added or removed.
    setPins(std::move(move->pins));
    // Written even when unchanged: the strip editor's drag stores the order it shows.
    setAmbrelIconIndex(move->iconIndex);
    savePins();
    recomputeSegments();
}

void DefaultsMenuBarDevicePinsManager::update(const std::vector<BluetoothDevice>& devices, bool monitoringEnabled)
{
    requireMainThread("update");
    // Kept so that ticks and pin edits between two updates can rebuild the segments from the same
    // list.
    latestDevices_ = devices;
    monitoringEnabled_ = monitoringEnabled;
    const QDateTime now = deps_.scheduler.now();
    std::vector<MenuBarDevicePin> pins = pins_;
    bool changed = false;
    bool onlyLastSeen = true;
    for (MenuBarDevicePin& pin : pins) {
        const auto device =
            std::find_if(devices.begin(), devices.end(), [&](const BluetoothDevice& d) { return pin.matches(d); });
        // A pin without a matching device keeps its old lastSeen, and that growing age is what
        // later decides between grace and missing.
        if (device == devices.end()) continue;
        MenuBarDevicePin merged = mergedPin(pin, *device, now);
        if (merged == pin) continue;
        changed = true;
        // One pin that differs in more than lastSeen turns this false for the whole pass: two
        // renewals and one changed name are published and saved together at once.
        onlyLastSeen = onlyLastSeen && onlyLastSeenDiffers(merged, pin);
        pin = std::move(merged);
    }
    if (changed && onlyLastSeen) {
        renewLastSeen(std::move(pins));
    } else if (changed) {
        setPins(std::move(pins));
        savePins();
    }
    // Runs even when no pin changed, because the device list or the monitoring switch may have.
    recomputeSegments();
}

void DefaultsMenuBarDevicePinsManager::recomputeSegments()
{
    // Switching monitoring off empties the segments but leaves the pins alone; the signal is sent
    // only if there was something to clear.
    if (!monitoringEnabled_ || pins_.empty()) {
        if (!segments_.empty()) {
            segments_.clear();
            Q_EMIT segmentsChanged(segments_);
        }
        return;
    }
    const QDateTime now = deps_.scheduler.now();
    SegmentPass pass = computeSegments(pins_, latestDevices_, monitoringEnabled_, now, deps_.symbolExists);
    if (!pass.renewed.empty()) {
        std::vector<MenuBarDevicePin> pins = pins_;
        // The indexes refer to pins_ as it was passed to computeSegments(), so the list must not
        // be reordered in between.
        for (const std::size_t index : pass.renewed)
            pins[index].lastSeen = now;
        renewLastSeen(std::move(pins));
    }
    // Renewals are handled above this return, so lastSeen stays fresh while the segments look the
    // same.
    if (pass.segments == segments_) return;
    // Logged before the move below empties pass.segments.
    deps_.log.log(segmentsLogLine(pass.segments, pins_));
    segments_ = std::move(pass.segments);
    Q_EMIT segmentsChanged(segments_);
}

void DefaultsMenuBarDevicePinsManager::updateTickTimer()
{
    if (pins_.empty()) {
        tick_.reset();
        return;
    }
    // A running tick is kept, so adding a second pin does not restart the interval.
    if (tick_) return;
    QPointer<DefaultsMenuBarDevicePinsManager> self(this);
    // The tick lets segments age with the clock when no device update arrives.
    tick_ = deps_.scheduler.scheduleRepeatingWithTolerance(kTickInterval, kTickTolerance, [self] {
        if (self) self->recomputeSegments();
    });
}

} // namespace devices
