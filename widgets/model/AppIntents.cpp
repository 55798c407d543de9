/*
 * Turns the parameter values of an intent from stored JSON into typed values and back, with the
 * schema deciding which type each key must have. Reading skips an entry that does not fit, so its
 * key is missing from the result, and the typed readers then answer with the parameter's default
 * or with nullopt. Entities are stored as bare ids and looked up again through the parameter's
 * query on each read.
 */
#include "widgets/model/AppIntents.h"

#include <QtCore/QJsonArray>

namespace widgetmodel {

bool AppEnumSpec::hasCase(const QString& raw) const
{
    for (const AppEnumCase& c : cases)
        if (c.raw == raw) return true;
    return false;
}

// The pointer refers into `parameters`, so it holds only while that list is unchanged. If an id
// repeats, the first one wins.
const ParameterSpec* IntentSchema::parameter(const QString& id) const
{
    for (const ParameterSpec& p : parameters)
        if (p.id == id) return &p;
    return nullptr;
}

QStringList IntentSchema::visibleParameters(const IntentValues& values) const
{
    // The summary can choose the parameters by the current values; without one, all are visible in
    // declared order.
    if (summary) return summary(values).second;
    QStringList all;
    for (const ParameterSpec& p : parameters)
        all << p.id;
    return all;
}

bool boolValue(const IntentValues& values, const ParameterSpec& spec)
{
    const auto it = values.find(spec.id);
    if (it != values.end())
        if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return spec.defaultBool;
}

QString enumValue(const IntentValues& values, const ParameterSpec& spec)
{
    const auto it = values.find(spec.id);
    // A string that is not among the cases gives the default; without an enumSpec there is nothing
    // to check against, and any string passes.
    if (it != values.end())
        if (const QString* raw = std::get_if<QString>(&it->second))
            if (!spec.enumSpec || spec.enumSpec->hasCase(*raw)) return *raw;
    return spec.defaultRaw;
}

// A missing key, a value of another type and an explicit "no entity" all come back as nullopt.
std::optional<AppEntity> entityValue(const IntentValues& values, const QString& id)
{
    const auto it = values.find(id);
    if (it == values.end()) return std::nullopt;
    const auto* entity = std::get_if<std::optional<AppEntity>>(&it->second);
    return entity ? *entity : std::nullopt;
}

// An engaged but empty list is a different answer from nullopt.
std::optional<std::vector<AppEntity>> entityListValue(const IntentValues& values, const QString& id)
{
    const auto it = values.find(id);
    if (it == values.end()) return std::nullopt;
    const auto* list = std::get_if<std::optional<std::vector<AppEntity>>>(&it->second);
    return list ? *list : std::nullopt;
}

// A bad entry costs only itself. Its key is appended to `dropped`, which may be null and is not
// cleared first.
IntentValues intentValuesFromJson(const IntentSchema& schema, const QJsonObject& stored, const QLocale& current,
                                  QStringList* dropped)
{
    IntentValues out;
    auto drop = [dropped](const QString& key) {
        if (dropped) *dropped << key;
    };
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const ParameterSpec* spec = schema.parameter(it.key());
        if (!spec) {
            drop(it.key());
            continue;
        }
        const QJsonValue v = it.value();
        switch (spec->kind) {
        case ParameterSpec::Kind::boolean:
            if (v.isBool())
                out[spec->id] = v.toBool();
            else
                drop(spec->id);
            break;
        case ParameterSpec::Kind::enumeration:
            if (v.isString() && spec->enumSpec && spec->enumSpec->hasCase(v.toString()))
                out[spec->id] = v.toString();
            else
                drop(spec->id);
            break;
        case ParameterSpec::Kind::entity:
            // Null is a stored choice of no entity: the key stays present, so writing the values
            // back gives null again.
            if (v.isNull()) {
                out[spec->id] = std::optional<AppEntity>();
            } else if (v.isString() && spec->query) {
                const auto resolved = spec->query->entitiesFor({v.toString()}, current);
                if (resolved.empty())
                    drop(spec->id);
                else
                    out[spec->id] = std::optional<AppEntity>(resolved.front());
            } else {
                drop(spec->id);
            }
            break;
        case ParameterSpec::Kind::entityList: {
            if (v.isNull()) {
                out[spec->id] = std::optional<std::vector<AppEntity>>();
                break;
            }
            QStringList ids;
            // `good` also guards the query pointer used below. One id that is not a string rejects
            // the whole list: ["a", 5] drops the key rather than keeping "a".
            bool good = v.isArray() && spec->query;
            for (const QJsonValue& id : v.toArray()) {
                if (!id.isString()) good = false;
                ids << id.toString();
            }
            // Unlike a single entity, a list for which the query finds nothing is kept, as an
            // empty list.
            if (good)
                out[spec->id] = std::optional<std::vector<AppEntity>>(spec->query->entitiesFor(ids, current));
            else
                drop(spec->id);
            break;
        }
        }
    }
    return out;
}

QJsonObject intentValuesToJson(const IntentSchema& schema, const IntentValues& values)
{
    QJsonObject out;
    // Going by the schema leaves out values whose id it does not declare; parameters without a
    // value get no key.
    for (const ParameterSpec& spec : schema.parameters) {
        const auto it = values.find(spec.id);
        if (it == values.end()) continue;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    out[spec.id] = v;
                } else if constexpr (std::is_same_v<T, QString>) {
                    out[spec.id] = v;
                } else if constexpr (std::is_same_v<T, std::optional<AppEntity>>) {
                    // A default QJsonValue is null, which intentValuesFromJson reads back as no
                    // entity.
                    out[spec.id] = v ? QJsonValue(v->id) : QJsonValue();
                } else {
                    if (!v) {
                        out[spec.id] = QJsonValue();
                        return;
                    }
                    QJsonArray ids;
                    for (const AppEntity& e : *v)
                        ids.append(e.id);
                    out[spec.id] = ids;
                }
            },
            it->second);
    }
    return out;
}

} // namespace widgetmodel
