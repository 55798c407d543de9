/*
 * Reads "--name value" options for commands in two steps: commandOptions checks the names and
 * collects the raw texts, then putNumberOption converts one of them into a request field.
 */
#include "sim/daemon/CommandOptions.h"

#include "sim/HidDeviceModel.h"

namespace sim {

platform::Result<std::map<QString, QString>, QString> commandOptions(const QStringList& args, qsizetype from,
                                                                     const QStringList& allowed, const QString& usage)
{
    using R = platform::Result<std::map<QString, QString>, QString>;
    std::map<QString, QString> out;
    // Steps by pairs, so `i` always stands on a name and a value beginning with dashes is still
    // taken as a value.
    for (qsizetype i = from; i < args.size(); i += 2) {
        const QString& name = args.at(i);
        if (!allowed.contains(name)) return R::failure(QStringLiteral("unknown option %1 (%2)").arg(name, usage));
        if (i + 1 >= args.size()) return R::failure(QStringLiteral("%1 needs a value").arg(name));
        // emplace keeps the first entry and reports false for a repeated name, which is how
        // duplicates are found.
        if (!out.emplace(name, args.at(i + 1)).second) return R::failure(QStringLiteral("%1 given twice").arg(name));
    }
    return R::success(std::move(out));
}

bool putNumberOption(const std::map<QString, QString>& given, const char* option, const char* key,
                     QJsonObject& arguments, QString& error)
{
    const auto it = given.find(QString::fromLatin1(option));
    // An absent option is a success that adds nothing, which keeps optional fields simple for
    // callers.
    if (it == given.end()) return true;
    const auto number = parseHidNumber(it->second);
    if (!number) {
        error = QStringLiteral("%1 needs a whole number, decimal or 0x hex: %2").arg(it->first, it->second);
        return false;
    }
    arguments.insert(QLatin1String(key), *number);
    return true;
}

} // namespace sim
