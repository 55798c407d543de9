/*
 * Builds a Machine from a scenario, a JSON object found either by built-in name or by file path.
 * loadScenario() reads and parses the file, takes out the description, and hands the rest to
 * applyFields(), which flattens it into dotted setting paths and sets them one by one. The machine
 * is settled once all settings are in. Any failure returns a text that names the scenario, and the
 * half-configured machine is destroyed with its unique_ptr.
 */
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/MachineSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

namespace sim {

namespace {

using LoadResult = platform::Result<std::unique_ptr<Machine>, QString>;

constexpr const char* kResourceFolder = ":/sim/scenarios";
// 1048576 bytes; a file of exactly this size is still accepted.
constexpr qint64 kMaxScenarioBytes = 1 << 20;

// Flattens nested objects into dotted paths until a path names a setting.
platform::Result<void, QString> collectFields(const QString& prefix, const QJsonObject& object,
                                              std::vector<std::pair<QString, QJsonValue>>& fields)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // Tested before the object case, because a setting may itself take an object as its value,
        // which must then arrive whole. Otherwise {"a": {"b": 1}} becomes the path "a.b" with the
        // value 1.
        if (MachineSettings::isSetting(path)) {
            fields.emplace_back(path, it.value());
        } else if (it.value().isObject()) {
            // Fields are appended to the shared list, and a failure deeper down is passed up
            // unchanged with its full path. An empty nested object adds nothing.
            auto collected = collectFields(path, it.value().toObject(), fields);
            if (!collected) return collected;
        } else {
            return platform::Result<void, QString>::failure(QStringLiteral("\"%1\" is not a known field").arg(path));
        }
    }
    return platform::Result<void, QString>::success();
}

platform::Result<void, QString> applyFields(Machine& machine, const QJsonObject& object)
{
    std::vector<std::pair<QString, QJsonValue>> fields;
    // All paths are collected before the first one is set, so an unknown field is reported before
    // the machine has been touched.
    if (auto collected = collectFields(QString(), object, fields); !collected) return collected;
    // Moves the settings that must apply last behind the others. The partition is stable, so each
    // group keeps the order in which the JSON object was walked.
    std::stable_partition(fields.begin(), fields.end(),
                          [](const auto& field) { return !MachineSettings::appliesLast(field.first); });
    // Stops at the first refused value; settings applied before it remain in the machine, so the
    // caller must discard it on failure.
    for (const auto& [path, value] : fields)
        if (auto applied = machine.set(path, value); !applied) return applied;
    return platform::Result<void, QString>::success();
}

QStringList builtInScenarios()
{
    QStringList names;
    // Only the last suffix is cut, so "a.b.json" is listed as "a.b", the name loadScenario() would
    // accept.
    for (const QString& file : QDir(QString::fromLatin1(kResourceFolder)).entryList({QStringLiteral("*.json")}))
        names << QFileInfo(file).completeBaseName();
    return names;
}

} // namespace

platform::Result<std::unique_ptr<Machine>, QString> loadScenario(const QString& nameOrPath)
{
    // A slash or a .json ending makes it a path: "x.json" is a file in the working directory,
    // while "x" means :/sim/scenarios/x.json.
    const bool isPath = nameOrPath.contains(QLatin1Char('/')) || nameOrPath.endsWith(QLatin1String(".json"));
    const QString file =
        isPath ? nameOrPath : QStringLiteral("%1/%2.json").arg(QString::fromLatin1(kResourceFolder), nameOrPath);
    const QString name = isPath ? QFileInfo(nameOrPath).completeBaseName() : nameOrPath;
    const QString label = QStringLiteral("scenario \"%1\"").arg(nameOrPath);

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (isPath)
            return LoadResult::failure(QStringLiteral("%1: cannot read the file (%2)").arg(label, f.errorString()));
        return LoadResult::failure(QStringLiteral("no scenario named \"%1\" (built in: %2)")
                                       .arg(nameOrPath, builtInScenarios().join(QStringLiteral(", "))));
    }
    // Checked before readAll(), so an oversized file is never loaded into memory.
    if (f.size() > kMaxScenarioBytes)
        return LoadResult::failure(QStringLiteral("%1: the file is too large").arg(label));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return LoadResult::failure(QStringLiteral("%1: invalid JSON at offset %2: %3")
                                       .arg(label)
                                       .arg(parseError.offset)
                                       .arg(parseError.errorString()));
    if (!document.isObject()) return LoadResult::failure(QStringLiteral("%1: expected a JSON object").arg(label));

    QJsonObject fields = document.object();
    auto machine = std::make_unique<Machine>();
    machine->setScenarioName(name);
    if (fields.contains(QStringLiteral("description"))) {
        if (!fields.value(QStringLiteral("description")).isString())
            return LoadResult::failure(QStringLiteral("%1: \"description\": expected text").arg(label));
        // take() removes the description, so applyFields() does not treat it as a setting.
        machine->setDescription(fields.take(QStringLiteral("description")).toString());
    }
    if (auto applied = applyFields(*machine, fields); !applied)
        return LoadResult::failure(QStringLiteral("%1: %2").arg(label, applied.error()));
    // Runs after the last setting, so the machine settles on the complete configuration rather
    // than on a partial one.
    machine->settle();
    return LoadResult::success(std::move(machine));
}

} // namespace sim
