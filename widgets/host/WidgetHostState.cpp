/*
 * Converts the host's data to and from text: the placed widgets, the environment, control lines
 * and key=value intent arguments. It touches no files and keeps nothing between calls; the parsers
 * take bytes or strings and return a Result. Stored files are read leniently: a document of the
 * wrong shape fails, but a bad entry or setting is dropped, reported to the caller and the rest
 * kept. Control lines and intent arguments are read strictly, so the first bad part fails the
 * whole.
 */
#include "widgets/host/WidgetHostState.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <set>

using namespace kit;

namespace widgethost {

namespace {

// `what` opens the message, as in "the control line is not valid JSON (... at 12)"; the number is
// the parser's offset into the bytes.
platform::Result<QJsonDocument, QString> parseJson(const QByteArray& json, const char* what)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return platform::Result<QJsonDocument, QString>::failure(
            QStringLiteral("%1 is not valid JSON (%2 at %3)")
                .arg(QString::fromLatin1(what), error.errorString())
                .arg(error.offset));
    return platform::Result<QJsonDocument, QString>::success(document);
}

} // namespace

// Keeps the file's order, which is the placing order. The kind is only checked to be a string;
// whether a bundle offers it is for the caller to decide. Indexes in `dropped` count from 0.
platform::Result<PlacedList, QString> parsePlaced(const QByteArray& json)
{
    using R = platform::Result<PlacedList, QString>;
    auto document = parseJson(json, kPlacedFile);
    if (!document) return R::failure(document.error());
    // A missing list is a failure, not an empty one: {"widgets": []} succeeds with no widgets,
    // while {} fails.
    if (!document.value().isObject() || !document.value().object().value(QLatin1String("widgets")).isArray())
        return R::failure(QStringLiteral("placed.json does not hold {\"widgets\": [...]}"));
    PlacedList out;
    std::set<QString> ids;
    const QJsonArray entries = document.value().object().value(QLatin1String("widgets")).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An element that is no object turns into an empty one here, lacks an id and is reported
        // as malformed below.
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue id = entry.value(QLatin1String("id")), kind = entry.value(QLatin1String("kind")),
                         family = entry.value(QLatin1String("family")), values = entry.value(QLatin1String("values"));
        const auto parsedFamily =
            family.isString() ? widgetmodel::fromRawValue<widgetmodel::WidgetFamily>(family.toString()) : std::nullopt;
        // `values` may be absent, but a null is neither undefined nor an object and so makes the
        // entry malformed.
        if (!id.isString() || id.toString().isEmpty() || !kind.isString() || !parsedFamily ||
            !(values.isUndefined() || values.isObject())) {
            out.dropped << QStringLiteral("entry %1 is malformed").arg(i);
            continue;
        }
        // The first entry with an id wins. Ids are recorded only after the shape check, so a
        // malformed entry does not use up its id for a good one further down.
        if (!ids.insert(id.toString()).second) {
            out.dropped << QStringLiteral("entry %1 repeats the id %2").arg(i).arg(id.toString());
            continue;
        }
        // Absent values become an empty object.
        out.widgets.push_back({id.toString(), kind.toString(), *parsedFamily, values.toObject()});
    }
    return R::success(std::move(out));
}

// QJsonObject keeps its keys sorted, so equal lists give equal bytes, which a comparison with the
// last written bytes relies on. Ids are not checked here: of two widgets with one id, parsePlaced
// would drop the second.
QByteArray serializePlaced(const std::vector<PlacedWidget>& widgets)
{
    QJsonArray list;
    for (const PlacedWidget& w : widgets)
        list.append(QJsonObject{{QStringLiteral("id"), w.id},
                                {QStringLiteral("kind"), w.kind},
                                {QStringLiteral("family"), rawValue(w.family)},
                                {QStringLiteral("values"), w.values}});
    return QJsonDocument(QJsonObject{{QStringLiteral("widgets"), list}}).toJson(QJsonDocument::Indented);
}

// These spellings are stored in the environment file and compared by renderingModeFromRaw; after a
// rename, a stored old spelling would be dropped at load.
QString rawValue(widgetext::WidgetRenderingMode mode)
{
    switch (mode) {
    case widgetext::WidgetRenderingMode::fullColor:
        return QStringLiteral("fullColor");
    case widgetext::WidgetRenderingMode::accented:
        return QStringLiteral("accented");
    case widgetext::WidgetRenderingMode::vibrant:
        return QStringLiteral("vibrant");
    case widgetext::WidgetRenderingMode::other:
        return QStringLiteral("other");
    }
    return {};
}

// Searches by rawValue so the spellings exist once, but a new mode must be added to this list or
// it cannot be read back. The match is case-sensitive.
std::optional<widgetext::WidgetRenderingMode> renderingModeFromRaw(const QString& raw)
{
    for (widgetext::WidgetRenderingMode m :
         {widgetext::WidgetRenderingMode::fullColor, widgetext::WidgetRenderingMode::accented,
          widgetext::WidgetRenderingMode::vibrant, widgetext::WidgetRenderingMode::other})
        if (raw == rawValue(m)) return m;
    return std::nullopt;
}

// Accepts the full raw value or a short name, so "large" gives systemLarge. The short names are
// for arguments only; parsePlaced takes raw values alone.
std::optional<widgetmodel::WidgetFamily> familyFromArgument(const QString& raw)
{
    if (auto f = widgetmodel::fromRawValue<widgetmodel::WidgetFamily>(raw)) return f;
    static const std::pair<const char*, widgetmodel::WidgetFamily> shortNames[] = {
        {"small", widgetmodel::WidgetFamily::systemSmall},
        {"medium", widgetmodel::WidgetFamily::systemMedium},
        {"large", widgetmodel::WidgetFamily::systemLarge},
        {"extraLarge", widgetmodel::WidgetFamily::systemExtraLarge}};
    for (const auto& [name, family] : shortNames)
        if (raw == QLatin1String(name)) return family;
    return std::nullopt;
}

// A dot anywhere marks a full kind, which passes unchanged; "clock" would get the prefix in front.
// Whether such a kind exists is not checked.
QString kindFromArgument(const QString& raw)
{
    if (raw.contains(u'.')) return raw;
    return QStringLiteral("io.tarnwick.ambrel.widget.") + raw;
}

// Each branch checks the value before it assigns, so a failure leaves `env` as it was and the
// caller can go on using it. Most settings have a short alias beside the stored name.
platform::Result<void, QString> applyEnvironmentSetting(HostEnvironment& env, const QString& key, const QString& value)
{
    using R = platform::Result<void, QString>;
    if (key == QLatin1String("renderingMode") || key == QLatin1String("mode")) {
        const auto mode = renderingModeFromRaw(value);
        if (!mode) return R::failure(QStringLiteral("unknown rendering mode \"%1\"").arg(value));
        env.mode = *mode;
    } else if (key == QLatin1String("showsBackground")) {
        // Only the two exact words pass; "1" or "True" is an error and is not taken as false.
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            return R::failure(QStringLiteral("showsBackground takes true or false"));
        env.showsBackground = value == QLatin1String("true");
    } else if (key == QLatin1String("colorScheme") || key == QLatin1String("scheme")) {
        if (value != QLatin1String("light") && value != QLatin1String("dark"))
            return R::failure(QStringLiteral("colorScheme takes light or dark"));
        env.scheme = value == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
    } else if (key == QLatin1String("accentColor") || key == QLatin1String("accent")) {
        // Takes the forms QColor reads, colour names and #AARRGGBB included, so "#800A84FF" keeps
        // its alpha of 128.
        const QColor color = QColor::fromString(value);
        if (!color.isValid()) return R::failure(QStringLiteral("accentColor takes a colour such as #0A84FF"));
        env.accent = color;
    } else if (key == QLatin1String("locale")) {
        // Only the length is tested, 35 characters being the most; whether the text names a locale
        // is not checked here.
        if (value.isEmpty() || value.size() > 35) return R::failure(QStringLiteral("locale takes an identifier"));
        env.locale = value;
    } else {
        return R::failure(QStringLiteral("unknown environment key \"%1\"").arg(key));
    }
    return R::success();
}

// Starts from HostEnvironment's defaults, so an absent or dropped setting keeps its default.
// `dropped` may be null when the caller does not want the names.
platform::Result<HostEnvironment, QString> parseEnvironment(const QByteArray& json, QStringList* dropped)
{
    using R = platform::Result<HostEnvironment, QString>;
    auto document = parseJson(json, kEnvFile);
    if (!document) return R::failure(document.error());
    if (!document.value().isObject()) return R::failure(QStringLiteral("env.json does not hold an object"));
    HostEnvironment env;
    const QJsonObject object = document.value().object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        // Values are turned into text so that the one setter validates them: true and "true" mean
        // the same. A number, null, array or object gives a null string, which marks it as
        // unusable below.
        const QString text = v.isBool()     ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                             : v.isString() ? v.toString()
                                            : QString();
        // Only the stored names count. The setter would accept "mode" as well, and a file holding
        // both spellings would then be decided by key order. Other keys are skipped without a
        // report.
        const bool known = it.key() == QLatin1String("renderingMode") || it.key() == QLatin1String("showsBackground") ||
                           it.key() == QLatin1String("colorScheme") || it.key() == QLatin1String("accentColor") ||
                           it.key() == QLatin1String("locale");
        if (!known) continue;
        if (text.isNull() || !applyEnvironmentSetting(env, it.key(), text)) {
            if (dropped) *dropped << it.key();
        }
    }
    return R::success(env);
}

// Writes the settings under the names parseEnvironment knows, so a new one needs a branch in the
// setter, a place in that list and a line here. layOutEntry puts this output in its fingerprint,
// so a setting added here also makes pictures count as changed.
QByteArray serializeEnvironment(const HostEnvironment& env)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("renderingMode"), rawValue(env.mode)},
                           {QStringLiteral("showsBackground"), env.showsBackground},
                           {QStringLiteral("colorScheme"),
                            env.scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")},
                           // #AARRGGBB keeps a translucent accent's alpha; an opaque one stays #RRGGBB.
                           {QStringLiteral("accentColor"),
                            env.accent.name(env.accent.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb)},
                           {QStringLiteral("locale"), env.locale}})
        .toJson(QJsonDocument::Indented);
}

// ["click","a","10","20"] gives the name click and the arguments a, 10 and 20. Numbers have to be
// sent as strings, and whether the command exists is not checked here. A newline left at the end
// is harmless, being JSON whitespace, but counts towards the length.
platform::Result<ControlCommand, QString> parseControlLine(const QByteArray& line)
{
    using R = platform::Result<ControlCommand, QString>;
    // Tested before parsing, so an overlong line costs no parse; a line of exactly the limit
    // passes.
    if (line.size() > kMaxControlLineBytes) return R::failure(QStringLiteral("the line is too long"));
    auto document = parseJson(line, "the control line");
    if (!document) return R::failure(document.error());
    if (!document.value().isArray() || document.value().array().isEmpty())
        return R::failure(QStringLiteral("a control line is a JSON array of strings, command first"));
    ControlCommand out;
    const QJsonArray parts = document.value().array();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The index counts the command itself as 0, so the first real argument is 1.
        if (!parts.at(i).isString()) return R::failure(QStringLiteral("argument %1 is not a string").arg(i));
        if (i == 0)
            out.name = parts.at(i).toString();
        else
            out.arguments << parts.at(i).toString();
    }
    return R::success(std::move(out));
}

// JSON escapes a newline inside a string and the compact form adds none, so the one appended here
// is the only one and a reader can split at it. An empty list gives [], which parseControlLine
// refuses.
QByteArray controlLine(const QStringList& commandAndArguments)
{
    return QJsonDocument(QJsonArray::fromStringList(commandAndArguments)).toJson(QJsonDocument::Compact) + '\n';
}

// `base` is taken by value, so a failure part way leaves the caller's values untouched. Keys not
// named keep what base holds, and when a key is repeated the last argument wins.
platform::Result<QJsonObject, QString> valuesFromArguments(const widgetmodel::IntentSchema& schema,
                                                           const QStringList& arguments, QJsonObject base)
{
    using R = platform::Result<QJsonObject, QString>;
    using Kind = widgetmodel::ParameterSpec::Kind;
    for (const QString& argument : arguments) {
        const qsizetype eq = argument.indexOf(u'=');
        // Covers both a missing sign (-1) and an empty key (0). "key=" passes, and its empty value
        // is judged by kind below.
        if (eq <= 0) return R::failure(QStringLiteral("\"%1\" is not key=value").arg(argument));
        // Splits at the first sign only, so "key=a=b" has the value a=b.
        const QString key = argument.left(eq), value = argument.mid(eq + 1);
        const widgetmodel::ParameterSpec* spec = schema.parameter(key);
        if (!spec) return R::failure(QStringLiteral("%1 has no parameter \"%2\"").arg(schema.typeName, key));
        // The word unsets a parameter of whatever kind, so it is tested before the kinds are told
        // apart, but after the schema lookup, so an unknown key still fails.
        if (value == QLatin1String("none")) {
            base.remove(key);
            continue;
        }
        switch (spec->kind) {
        case Kind::boolean:
            if (value != QLatin1String("true") && value != QLatin1String("false"))
                return R::failure(QStringLiteral("%1 takes true or false").arg(key));
            base[key] = value == QLatin1String("true");
            break;
        case Kind::enumeration:
            // An enumeration without its spec accepts no value.
            if (!spec->enumSpec || !spec->enumSpec->hasCase(value))
                return R::failure(QStringLiteral("%1 has no case \"%2\"").arg(key, value));
            base[key] = value;
            break;
        case Kind::entity:
            // Only emptiness is tested; the id is not looked up, so one that matches no entity is
            // stored too.
            if (value.isEmpty()) return R::failure(QStringLiteral("%1 takes an id").arg(key));
            base[key] = value;
            break;
        case Kind::entityList:
            // "a,,b" gives two ids, in the order given. "key=" stores an empty list, whereas none
            // removes the key.
            base[key] = QJsonArray::fromStringList(value.split(u',', Qt::SkipEmptyParts));
            break;
        }
    }
    return R::success(std::move(base));
}

} // namespace widgethost
