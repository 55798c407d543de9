#pragma once

#include "sim/MachineConfig.h"
#include "sim/SystemModel.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <optional>
#include <vector>

namespace sim {

// Checks and conversions of the typed JSON values that settings take. Each check
// stores the value and answers nothing, or answers the reason ("expected …, got …")
// and leaves the target as it was.
class SettingValues {
public:
    using Error = std::optional<QString>;

    static Error expected(const QString& what, const QJsonValue& got);

    static Error toBool(const QJsonValue& v, bool& out);
    static Error toNumber(const QJsonValue& v, double min, double max, double& out);
    static Error toInt(const QJsonValue& v, int min, int max, int& out);
    static Error toText(const QJsonValue& v, QString& out);
    static Error toTextList(const QJsonValue& v, QStringList& out);
    // Four-character SMC key names; with chargeKeysOnly, only the modelled charge-control keys.
    static Error toKeyList(const QJsonValue& v, QStringList& out, bool chargeKeysOnly);
    // An SMC type among allowed ("flt " may be written "flt").
    static Error toSmcType(const QJsonValue& v, const QStringList& allowed, QString& out);

    template <typename E> static Error toChoice(const QJsonValue& v, const std::map<QString, E>& choices, E& out)
    {
        if (const auto it = choices.find(v.toString()); v.isString() && it != choices.end()) {
            out = it->second;
            return std::nullopt;
        }
        QStringList names;
        for (const auto& [name, e] : choices)
            names << QStringLiteral("\"%1\"").arg(name);
        return expected(QStringLiteral("one of ") + names.join(QStringLiteral(", ")), v);
    }
    template <typename E> static QJsonValue choiceName(const std::map<QString, E>& choices, E value)
    {
        for (const auto& [name, e] : choices)
            if (e == value) return name;
        return QJsonValue();
    }
    static const std::map<QString, SmcUnit>& currentUnits(); // "A", "mA", "1e-4A"
    static const std::map<QString, SmcUnit>& voltageUnits(); // "V", "mV", "1e-4V"
    static const std::map<QString, GaugeKeys>& gaugeKeys();  // "appleSilicon", "intel"

    // The list-valued settings: arrays of objects whose fields are each checked, and
    // which may hold no field the reader does not know.
    static Error toPacks(const QJsonValue& v, std::vector<PackConfig>& out);
    static QJsonValue fromPacks(const std::vector<PackConfig>& packs);
    static Error toDisplays(const QJsonValue& v, std::vector<DisplayState>& out);
    static QJsonValue fromDisplays(const std::vector<DisplayState>& displays);
    static Error toApps(const QJsonValue& v, std::vector<AppState>& out);
    static QJsonValue fromApps(const std::vector<AppState>& apps);
    // Dictionary values from plain JSON: whole numbers become integers, other numbers doubles,
    // true/false Booleans, objects dictionaries; null stays null (it removes a key).
    static Error toValueDictionary(const QJsonValue& v, platform::Value::Dictionary& out);
    static Error toExtraKeys(const QJsonValue& v, std::vector<SmcConfig::ExtraKey>& out);
    static QJsonValue fromExtraKeys(const std::vector<SmcConfig::ExtraKey>& keys);
};

} // namespace sim
