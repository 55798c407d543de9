#pragma once

#include "widgets/model/AppIntents.h"
#include "widgets/model/WidgetSnapshot.h"

#include <functional>
#include <optional>

namespace widgetext {

// The entities behind the widgets' device pickers and the all-batteries widget's way of choosing devices, with
// their queries. Nothing is cached: every listing reads the snapshot through the loader anew.

// The extension's read of the snapshot file (none for every failure, silently). Must be callable from any thread.
using WidgetSnapshotLoader = std::function<std::optional<widgetmodel::WidgetSnapshot>()>;

// A device a widget can show: this Mac, a device of the snapshot, a remembered device away, or a stored id no
// longer known ("Forgotten device"). Equal by id.
struct DeviceEntity {
    QString id;
    QString name;
    QString symbolName;
    std::optional<QString> subtitle;

    widgetmodel::AppEntity asAppEntity() const { return {id, name, subtitle, symbolName}; }
    static DeviceEntity fromAppEntity(const widgetmodel::AppEntity& e) { return {e.id, e.title, e.symbol, e.subtitle}; }
    friend bool operator==(const DeviceEntity& a, const DeviceEntity& b) { return a.id == b.id; }
};

// One way of choosing devices: the id is a raw value of WidgetDeviceSelection, or anything else (shown as
// "Automatic").
struct DeviceSelectionEntity {
    QString id;

    // Title, subtitle and symbol by id.
    widgetmodel::AppEntity display() const;
    friend bool operator==(const DeviceSelectionEntity&, const DeviceSelectionEntity&) = default;
};

class DeviceEntityQuery final : public widgetmodel::EntityQuery {
public:
    explicit DeviceEntityQuery(WidgetSnapshotLoader load) : load_(std::move(load)) {}

    // This Mac, the snapshot's devices in order, then the known devices not present, most recent first.
    std::vector<DeviceEntity> allEntities(const QLocale& current) const;
    // One entity per id, in order; an unknown id gives a "Forgotten device" under that id.
    std::vector<DeviceEntity> entitiesForIdentifiers(const QStringList& ids, const QLocale& current) const;
    // The entities whose name holds the text (trimmed of spaces and tabs), case-insensitively; all for none.
    std::vector<DeviceEntity> entitiesMatchingText(const QString& text, const QLocale& current) const;
    // The first device other than this Mac, else this Mac, else none.
    std::optional<DeviceEntity> defaultEntity(const QLocale& current) const;

    // Interface: widgetmodel::EntityQuery
    QString typeNameKey() const override { return QStringLiteral("Device"); }
    std::vector<widgetmodel::AppEntity> suggestedEntities(const QLocale& current) const override;
    std::vector<widgetmodel::AppEntity> entitiesFor(const QStringList& ids, const QLocale& current) const override;
    std::vector<widgetmodel::AppEntity> entitiesMatching(const QString& text, const QLocale& current) const override;
    bool searchable() const override { return true; }
    std::optional<widgetmodel::AppEntity> defaultResult(const QLocale& current) const override;

private:
    WidgetSnapshotLoader load_;
};

class DeviceSelectionQuery final : public widgetmodel::EntityQuery {
public:
    explicit DeviceSelectionQuery(WidgetSnapshotLoader load) : load_(std::move(load)) {}

    // automatic and custom, then menuBarPins only while the snapshot loads with pins.
    std::vector<DeviceSelectionEntity> options() const;
    // The ids that are raw values, in order (repeats kept); every other id dropped.
    static std::vector<DeviceSelectionEntity> recognised(const QStringList& ids);

    // Interface: widgetmodel::EntityQuery
    QString typeNameKey() const override { return QStringLiteral("Devices"); }
    std::vector<widgetmodel::AppEntity> suggestedEntities(const QLocale& current) const override;
    std::vector<widgetmodel::AppEntity> entitiesFor(const QStringList& ids, const QLocale& current) const override;
    std::optional<widgetmodel::AppEntity> defaultResult(const QLocale& current) const override;

private:
    WidgetSnapshotLoader load_;
};

} // namespace widgetext
