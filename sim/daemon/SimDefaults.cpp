/*
 * Parses the words of one defaults command and carries it out on the domain file that belongs to
 * the given paths. Parsing touches no file: it yields a DefaultsCommand whose domain, key and
 * typed value are checked, or a message to show. Running opens a store on the domain's file, reads
 * or changes it, and returns the text to print. A change counts as done only once a second store,
 * opened on the same file afterwards, shows it. An empty key is how a command stands for the whole
 * domain, so the parser refuses one that is typed.
 */
#include "sim/daemon/SimDefaults.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "sim/ReadableJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <cmath>

namespace sim {

namespace {

using Parsed = platform::Result<DefaultsCommand, QString>;
using Ran = platform::Result<QString, QString>;

const QString kUsage = QStringLiteral("usage: ambrel-sim defaults read DOMAIN [KEY] | "
                                      "defaults write DOMAIN KEY [-bool|-int|-float|-string] VALUE | "
                                      "defaults delete DOMAIN KEY");

// Only names: the Mac's tool also takes a file path, which here would reach outside AMBREL_HOME.
bool looksLikePath(const QString& domain)
{
    // A dot matters only at the start: "io.tarnwick.ambrel" passes, while ".hidden", "~root" and
    // "a/b" are refused.
    return domain.contains(QLatin1Char('/')) || domain.startsWith(QLatin1Char('.')) ||
           domain.startsWith(QLatin1Char('~'));
}

// Turns the text after a type flag into a value of that type. A failure carries the message that
// parseDefaultsCommand passes on unchanged.
platform::Result<platform::Value, QString> typedValue(const QString& type, const QString& text)
{
    using R = platform::Result<platform::Value, QString>;
    if (type == QLatin1String("-string")) return R::success(text);
    if (type == QLatin1String("-bool") || type == QLatin1String("-boolean")) {
        // The text is compared whole and untrimmed, so "Yes" is true but "yes " matches neither
        // list and fails.
        for (const char* yes : {"yes", "true", "1"})
            if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return R::success(true);
        for (const char* no : {"no", "false", "0"})
            if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) return R::success(false);
        return R::failure(QStringLiteral("-bool takes YES, NO, TRUE, FALSE, 1 or 0, not %1").arg(text));
    }
    if (type == QLatin1String("-int") || type == QLatin1String("-integer")) {
        bool ok = false;
        // Surrounding spaces are dropped, so " 42 " gives 42. The number is decimal: "0x10", "1.5"
        // and anything beyond 64 signed bits clear ok and are refused.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok) return R::failure(QStringLiteral("-int takes a whole number, not %1").arg(text));
        return R::success(n);
    }
    if (type == QLatin1String("-float")) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d)) return R::failure(QStringLiteral("-float takes a number, not %1").arg(text));
        return R::success(d);
    }
    return R::failure(QStringLiteral("unknown value type %1 (-bool, -int, -float or -string)").arg(type));
}

QString pairMissing(const DefaultsCommand& command)
{
    return QStringLiteral("the domain/default pair of (%1, %2) does not exist").arg(command.domain, command.key);
}

// An object is tried first and anything else is written as an array, so a scalar would come out as
// an empty array. Callers pass only whole domains, dictionaries and arrays.
QString indentedJson(const QJsonValue& json)
{
    if (json.isObject()) return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Indented));
    return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Indented));
}

// As the Mac's tool prints one default: a Boolean is a number there.
QString printed(const platform::Value& value)
{
    using T = platform::Value::Type;
    // Each accessor returns an optional that is dereferenced unchecked. That holds because the
    // case has just established the type, so a new case must use the accessor of its own type.
    switch (value.type()) {
    case T::boolean:
        return *value.asBool() ? QStringLiteral("1\n") : QStringLiteral("0\n");
    case T::integer:
        return QString::number(*value.asInt64()) + QLatin1Char('\n');
    case T::unsignedInteger:
        return QString::number(*value.asUInt64()) + QLatin1Char('\n');
    case T::real:
        // The shortest digits that read back as the same double: 0.1 prints as 0.1, not as
        // 0.10000000000000001.
        return QString::number(*value.asDouble(), 'g', QLocale::FloatingPointShortest) + QLatin1Char('\n');
    case T::string:
        return *value.asString() + QLatin1Char('\n');
    case T::data:
        // Two lowercase hex digits for each byte, without separators: the bytes 10 and 255 print
        // as 0aff.
        return QString::fromLatin1(value.asData()->toHex()) + QLatin1Char('\n');
    case T::date:
        return value.asDate()->toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\n');
    case T::array:
    case T::dictionary:
        return indentedJson(readableJson(value));
    case T::null:
        // A null prints as empty text, without even the newline that the scalar cases add.
        break;
    }
    return {};
}

bool sameValue(const std::optional<platform::Value>& a, const std::optional<platform::Value>& b)
{
    // Two absent values are equal, which is how a finished delete compares; one absent and one
    // present never are.
    if (a.has_value() != b.has_value()) return false;
    return !a || a->toTaggedJson() == b->toTaggedJson();
}

} // namespace

platform::Result<DefaultsCommand, QString> parseDefaultsCommand(const QStringList& args)
{
    const auto count = args.size();
    // The shortest valid form is a verb and a domain. The domain and key are checked before the
    // verb, so a bad domain is reported even when the verb is unknown.
    if (count < 2) return Parsed::failure(kUsage);
    DefaultsCommand command;
    command.domain = args.at(1);
    if (command.domain.isEmpty() || looksLikePath(command.domain))
        return Parsed::failure(
            QStringLiteral("a defaults domain is a name such as io.tarnwick.ambrel, not a path: %1").arg(args.at(1)));
    if (count >= 3) {
        command.key = args.at(2);
        // runDefaultsCommand takes an empty key to mean the whole domain, so a typed "" must not
        // get through as one.
        if (command.key.isEmpty()) return Parsed::failure(QStringLiteral("the key is empty"));
    }

    const QString& verb = args.at(0);
    if (verb == QLatin1String("read")) {
        if (count > 3) return Parsed::failure(kUsage);
        command.verb = DefaultsCommand::Verb::read;
        return Parsed::success(command);
    }
    if (verb == QLatin1String("delete")) {
        // The key is required here: without this count, "delete DOMAIN" would go on with an empty
        // key.
        if (count != 3) return Parsed::failure(kUsage);
        command.verb = DefaultsCommand::Verb::remove;
        return Parsed::success(command);
    }
    if (verb == QLatin1String("write")) {
        command.verb = DefaultsCommand::Verb::write;
        // Without a flag the value stays text: "write D K 5" stores the string 5. A fourth word
        // that starts with a dash is taken for a flag lacking its value, so minus five has to be
        // written as "-int -5".
        if (count == 4 && !args.at(3).startsWith(QLatin1Char('-'))) {
            command.value = args.at(3);
            return Parsed::success(command);
        }
        if (count != 5) return Parsed::failure(kUsage);
        auto value = typedValue(args.at(3), args.at(4));
        if (!value) return Parsed::failure(value.error());
        command.value = std::move(value).value();
        return Parsed::success(command);
    }
    return Parsed::failure(kUsage);
}

platform::Result<QString, QString> runDefaultsCommand(const DefaultsCommand& command, const platform::Paths& paths,
                                                      const std::function<void(const QString&)>& notes)
{
    // The path comes from the same resolver the platform uses, and a name it cannot resolve ends
    // the command before a store is opened.
    const auto file = platform::Platform::defaultsFilePath(paths, command.domain);
    if (!file) return Ran::failure(QStringLiteral("not a defaults domain: %1").arg(command.domain));
    platform::UserDefaults defaults(command.domain, *file, notes);

    switch (command.verb) {
    case DefaultsCommand::Verb::read: {
        if (command.key.isEmpty()) {
            const platform::Value::Dictionary domain = defaults.persistentDomain();
            // A domain without any stored key is reported in the same way as one that was never
            // written.
            if (domain.empty()) return Ran::failure(QStringLiteral("domain %1 does not exist").arg(command.domain));
            return Ran::success(indentedJson(readableJson(platform::Value(domain))));
        }
        const auto value = defaults.object(command.key);
        if (!value) return Ran::failure(pairMissing(command));
        return Ran::success(printed(*value));
    }
    case DefaultsCommand::Verb::write:
    case DefaultsCommand::Verb::remove: {
        const bool writing = command.verb == DefaultsCommand::Verb::write;
        // Deleting a key that is not stored fails before anything is changed; writing needs no
        // such check, as it may create the key.
        if (!writing && !defaults.hasStoredValue(command.key)) return Ran::failure(pairMissing(command));
        if (writing)
            defaults.set(command.key, command.value);
        else
            defaults.removeObject(command.key);
        // The store keeps a failed write in memory and only logs it; what counts is what the file now says.
        const platform::UserDefaults check(command.domain, *file);
        // After a delete the expected state is no value at all, so a key that can still be read
        // counts as a failed change.
        const auto wanted = writing ? std::optional<platform::Value>(command.value) : std::nullopt;
        if (!sameValue(check.object(command.key), wanted))
            return Ran::failure(QStringLiteral("could not write %1; defaults have not been changed").arg(*file));
        return Ran::success(QString());
    }
    }
    // Each of the three verbs returns inside the switch; this answers a verb value outside the
    // enum.
    return Ran::failure(kUsage);
}

} // namespace sim
