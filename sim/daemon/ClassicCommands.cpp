/*
 * Turns the words of the `classic` command into simulator requests about paired devices.
 * parseClassicCommand settles the subcommand: connect, disconnect and remove share one table
 * because they take nothing but a device, while add and set go through `options`, which collects
 * the fields and levels. A first word other than "classic" gives empty, and malformed input gives
 * a failure with text for the user.
 */
#include "sim/daemon/DeviceCommands.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace sim {

namespace cl = platform::simproto::classic;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

constexpr const char* kUsage = "classic | classic add ADDR|none [--name N] --cod HEX [--connected] "
                               "[--level SLOT=VALUE]… | classic connect|disconnect|remove ADDR | "
                               "classic set ADDR [--name N] [--cod HEX] [--level SLOT=VALUE|none]…";

// The usage holds a non-ASCII ellipsis, which is why it is decoded as UTF-8 and not as Latin-1.
ParseResult wrong()
{
    return ParseResult::failure(QStringLiteral("usage: ambrel-sim %1").arg(QString::fromUtf8(kUsage)));
}

// VALUE as JSON when it parses as one (80, 80.6, "80", null, true), else as plain text.
QJsonValue jsonOrText(const QString& text)
{
    // The brackets let a bare value parse as the single element of an array. "80" becomes [80] and
    // yields the number 80; "left" becomes [left], fails to parse and stays text. "1,2" would give
    // two elements and an empty value none, so the size test keeps both as text.
    QJsonParseError error{};
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return text;
}

// Reads hex digits with or without 0x, so "0x240404" and "240404" both give 2360324. Negative
// input parses as a number and is turned down by the range test.
std::optional<qint64> hexNumber(QString text)
{
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text.remove(0, 2);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    if (!ok || text.isEmpty() || value < 0) return std::nullopt;
    return value;
}

// The options of add and set after the device; `forSet` allows SLOT=none and makes --cod optional.
ParseResult options(const QStringList& args, qsizetype from, QJsonObject arguments, bool forSet, const char* op)
{
    QJsonObject levels;
    QJsonArray removed;
    bool hasCod = false;
    for (qsizetype i = from; i < args.size(); ++i) {
        const QString& option = args.at(i);
        // Takes no value, so it is handled before the value check. For set it is not recognised
        // and ends as an unknown option.
        if (option == QLatin1String("--connected") && !forSet) {
            arguments.insert(QLatin1String(cl::kConnected), true);
            continue;
        }
        // Names are checked before the value is looked for, so an unknown option at the end of the
        // line is reported as unknown and not as lacking a value.
        if (option != QLatin1String("--name") && option != QLatin1String("--cod") && option != QLatin1String("--level"))
            return ParseResult::failure(QStringLiteral("unknown option %1 for classic").arg(option));
        if (i + 1 >= args.size()) return ParseResult::failure(QStringLiteral("%1 needs a value").arg(option));
        const QString& value = args.at(++i);
        if (option == QLatin1String("--name")) {
            arguments.insert(QLatin1String(cl::kName), value);
        } else if (option == QLatin1String("--cod")) {
            const auto cod = hexNumber(value);
            if (!cod)
                return ParseResult::failure(QStringLiteral("--cod needs hex digits, e.g. 0x240404: %1").arg(value));
            arguments.insert(QLatin1String(cl::kCod), *cod);
            hasCod = true;
        } else {
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            const QString slot = value.left(equals);
            // Covers both a missing "=" (-1) and an empty slot name ("=80" gives 0). The split is
            // at the first "=", so further ones stay in the value.
            if (equals <= 0)
                return ParseResult::failure(QStringLiteral("--level needs SLOT=VALUE, e.g. left=80: %1").arg(value));
            const QString level = value.mid(equals + 1);
            // In set, "left=none" asks for removal through a separate list, whereas "left=null"
            // sends a JSON null as the level. In add there is nothing to remove, so "none" is sent
            // as plain text.
            if (forSet && level == QLatin1String("none"))
                removed.append(slot);
            else
                levels.insert(slot, jsonOrText(level));
        }
    }
    if (!forSet && !hasCod) return ParseResult::failure(QStringLiteral("classic add needs --cod HEX"));
    // Levels and removals are sent only when given, so a set that changes just the name carries
    // neither field.
    if (!levels.isEmpty()) arguments.insert(QLatin1String(cl::kLevels), levels);
    if (!removed.isEmpty()) arguments.insert(QLatin1String(cl::kRemoveLevels), removed);
    return ParseResult::success(request(op, arguments));
}

} // namespace

std::optional<platform::Result<SimCommand, QString>> parseClassicCommand(const QStringList& args)
{
    if (args.isEmpty() || args.first() != QLatin1String("classic")) return std::nullopt;
    const auto count = args.size();
    if (count == 1) return ParseResult::success(request(cl::kList));
    const QString& sub = args.at(1);
    // Every subcommand needs a device word, so this one test makes the read of args.at(2) below
    // valid.
    if (count < 3) return wrong();
    const QString& device = args.at(2);
    struct Simple {
        const char* name;
        const char* op;
    };
    static constexpr Simple simple[] = {
        {"connect", cl::kConnect}, {"disconnect", cl::kDisconnect}, {"remove", cl::kRemove}};
    for (const Simple& s : simple) {
        if (sub != QLatin1String(s.name)) continue;
        // Extra words are refused here, since these three subcommands take no options.
        if (count != 3) return wrong();
        return ParseResult::success(request(s.op, {{QLatin1String(cl::kDevice), device}}));
    }
    if (sub == QLatin1String("add")) {
        QJsonObject arguments;
        // "none" pairs a device without an address, which the request expresses by leaving the
        // field out.
        if (device != QLatin1String("none")) arguments.insert(QLatin1String(cl::kAddress), device);
        return options(args, 3, arguments, false, cl::kAdd);
    }
    if (sub == QLatin1String("set")) return options(args, 3, {{QLatin1String(cl::kDevice), device}}, true, cl::kSet);
    return wrong();
}

QString classicCommandUsage()
{
    return QStringLiteral(
        "  classic              the paired classic-Bluetooth devices, their levels and the registrations, as JSON\n"
        "  classic add ADDR|none [--name N] --cod HEX [--connected] [--level SLOT=VALUE]…\n"
        "                       pair a device (none: without an address); SLOT is single, left, right,\n"
        "                       case or headset, VALUE is JSON (80, 80.6, \"80\", null), else text\n"
        "  classic connect|disconnect ADDR\n"
        "                       the device connects or disconnects; registered processes are told\n"
        "  classic remove ADDR  unpair the device\n"
        "  classic set ADDR [--name N] [--cod HEX] [--level SLOT=VALUE|none]…\n"
        "                       change a paired device; SLOT=none removes that level\n"
        "                       (ADDR: the address, else the handle or the exact name)\n");
}

} // namespace sim
