#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace widgetmodel {

// The stand-in for the App Intents framework as the widget host and the extension share it: what a configuration
// intent declares (its parameters, their titles, defaults and offered values), the entities and queries behind its
// pickers, and the values the host stores per placed widget and hands back on every request. Plain values; the
// queries are stateless and may run on any thread, several at once.

// One entity as a picker shows it.
struct AppEntity {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString symbol;
    // Title and subtitle are keys of the extension's string tables (the platform resolves them), not texts.
    bool textsAreKeys = false;

    // Entities are the same entity when their ids are; the texts take no part.
    friend bool operator==(const AppEntity& a, const AppEntity& b) { return a.id == b.id; }
};

// The queries of one entity type. `current` is the host's locale at the moment the query runs, for the texts the
// query builds itself.
class EntityQuery {
public:
    virtual ~EntityQuery() = default;

    virtual QString typeNameKey() const = 0;
    // What a picker offers (DynamicOptionsProvider.results, which is suggestedEntities).
    virtual std::vector<AppEntity> suggestedEntities(const QLocale& current) const = 0;
    // The stored ids resolved again, in request order.
    virtual std::vector<AppEntity> entitiesFor(const QStringList& ids, const QLocale& current) const = 0;
    // A search; a query that offers none answers its suggestions.
    virtual std::vector<AppEntity> entitiesMatching(const QString& text, const QLocale& current) const
    {
        (void)text;
        return suggestedEntities(current);
    }
    virtual bool searchable() const { return false; }
    // What the host fills in for an unset parameter when the widget is added.
    virtual std::optional<AppEntity> defaultResult(const QLocale& current) const = 0;
};

// An enumeration as the framework presents it: a type name and one title per case, in case order.
struct AppEnumCase {
    QString raw;
    QString titleKey;
    std::optional<QString> subtitleKey;
};
struct AppEnumSpec {
    QString typeNameKey;
    std::vector<AppEnumCase> cases;

    bool hasCase(const QString& raw) const;
};

struct ParameterSpec {
    enum class Kind { boolean, enumeration, entity, entityList };

    QString id;
    QString titleKey;
    Kind kind = Kind::boolean;
    // boolean: its default; enumeration: the raw value of its default case; entities: none.
    bool defaultBool = false;
    QString defaultRaw;
    const AppEnumSpec* enumSpec = nullptr;
    const EntityQuery* query = nullptr;
};

// A parameter's value as the intent holds it: a Boolean, an enumeration's raw value, an optional entity or an
// optional ordered list of entities. A parameter without a value holds its default.
using IntentValue = std::variant<bool, QString, std::optional<AppEntity>, std::optional<std::vector<AppEntity>>>;
using IntentValues = std::map<QString, IntentValue>;

// What a configuration intent declares.
struct IntentSchema {
    QString typeName;
    QString titleKey;
    std::vector<ParameterSpec> parameters;
    bool isDiscoverable = true;
    // The parameterSummary: its sentence and the parameters listed under it for these values; empty for the
    // platform's default summary (every parameter, no sentence).
    std::function<std::pair<QString, QStringList>(const IntentValues&)> summary;

    const ParameterSpec* parameter(const QString& id) const;
    // The parameters an editor shows for these values, in declaration order of the summary.
    QStringList visibleParameters(const IntentValues& values) const;
};

// The value of parameter `id`, or its default when unset or of another kind.
bool boolValue(const IntentValues& values, const ParameterSpec& spec);
QString enumValue(const IntentValues& values, const ParameterSpec& spec);
std::optional<AppEntity> entityValue(const IntentValues& values, const QString& id);
std::optional<std::vector<AppEntity>> entityListValue(const IntentValues& values, const QString& id);

// The host's side of a request: the stored JSON values of a placed widget turned into a fresh intent's values.
// Booleans and enumeration cases are taken when they fit the spec, entity ids are resolved through their query
// (`entitiesFor`), so a vanished device comes back under its id; any other entry is dropped (the parameter keeps
// its default) and named in `dropped`.
IntentValues intentValuesFromJson(const IntentSchema& schema, const QJsonObject& stored, const QLocale& current,
                                  QStringList* dropped = nullptr);
// The JSON form of a value the host stores: entity ids, enumeration raw values, Booleans.
QJsonObject intentValuesToJson(const IntentSchema& schema, const IntentValues& values);

} // namespace widgetmodel
