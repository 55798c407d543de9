#pragma once

#include "widgets/model/WidgetPresence.h"
#include "widgets/model/WidgetSnapshot.h"

#include <optional>
#include <vector>

namespace widgetmodel {

// A device as a widget draws it: the device and whether it is here now. The element of every widget's device
// list; its identity is the device's key (keys need not be unique in a list).
struct WidgetResolvedDevice {
    WidgetDevice device;
    WidgetPresence presence = WidgetPresence::present;

    const QString& id() const { return device.key; }

    friend bool operator==(const WidgetResolvedDevice&, const WidgetResolvedDevice&) = default;

    // Every device of the snapshot, with this Mac when includeMac and the snapshot has one, ordered by
    // sortsBefore (stable), all present. Nothing is cut: the caller applies the capacity. now is not read.
    static std::vector<WidgetResolvedDevice> resolveAutomatic(const WidgetSnapshot& snapshot, bool includeMac,
                                                              const QDateTime& now);
    // The devices named by keys, in their order: "mac:this" places this Mac (at most once; first of all when
    // includeMac and no key names it), a present device before a remembered one (presence from its age), and a
    // key that matches nothing is dropped. Repeats of other devices stay.
    static std::vector<WidgetResolvedDevice> resolveKeys(const QStringList& keys, const WidgetSnapshot& snapshot,
                                                         bool includeMac, const QDateTime& now);
    // The single-device widget's device: the keyed one, or without a key the lowest device, else this Mac;
    // none when nothing can be shown.
    static std::optional<WidgetResolvedDevice>
    resolveSingle(const WidgetSnapshot& snapshot, const std::optional<QString>& deviceKey, const QDateTime& now);
    // The automatic order: lower percent first (none counts as 999), then names ascending by a localized,
    // case-insensitive comparison; false when neither goes first.
    static bool sortsBefore(const WidgetDevice& a, const WidgetDevice& b);
};

} // namespace widgetmodel
