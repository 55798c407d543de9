/*
 * Keeps the registry tree as a flat vector of entries that refer to each other by id, and answers
 * class searches, property reads and a JSON dump from it. add() appends an entry and links it to
 * its parent, while remove() takes out a whole subtree. Searches walk the vector in insertion
 * order, so the order of the add() calls decides both the order of results and which entry is the
 * root. Two failure switches, one keyed by class name and one by entry id, are kept beside the
 * tree and checked on lookups and property reads.
 */
#include "sim/RegistryModel.h"

#include "sim/ReadableJson.h"

#include <QtCore/QJsonArray>

#include <map>

namespace sim {

namespace {

// Superclasses of the driver classes we model; any other class is a plain IOService.
const std::map<QString, QString>& superclasses()
{
    static const std::map<QString, QString> map{
        {QStringLiteral("AppleSmartBattery"), QStringLiteral("IOPMPowerSource")},
        {QStringLiteral("IOPMPowerSource"), QStringLiteral("IOService")},
        {QStringLiteral("IOPlatformExpertDevice"), QStringLiteral("IOPlatformDevice")},
        {QStringLiteral("IOPlatformDevice"), QStringLiteral("IOService")},
        {QStringLiteral("IOService"), QStringLiteral("IORegistryEntry")},
    };
    return map;
}

// Every chain ends at the root class, which has no superclass.
QString superclassOf(const QString& className)
{
    // Without this stop the fallback below would give the root class IOService as its superclass,
    // and the walk in conformsTo() would never end. For the same reason the map must not contain a
    // cycle.
    if (className == QLatin1String("IORegistryEntry")) return {};
    const auto it = superclasses().find(className);
    return it != superclasses().end() ? it->second : QStringLiteral("IOService");
}

} // namespace

bool RegistryModel::conformsTo(const QString& className, const QString& wanted)
{
    // Climbs from the class towards the root: AppleSmartBattery, IOPMPowerSource, IOService,
    // IORegistryEntry, then the empty name that ends the loop. The class itself is compared first,
    // so a class conforms to itself.
    for (QString current = className; !current.isEmpty(); current = superclassOf(current))
        if (current == wanted) return true;
    return false;
}

void RegistryModel::add(platform::RegistryEntryId id, const QString& className, platform::RegistryEntryId parent,
                        PropertyProvider properties)
{
    Entry entry;
    entry.id = id;
    entry.className = className;
    entry.parent = parent;
    entry.properties = std::move(properties);
    entries_.push_back(std::move(entry));
    // The parent is looked up only after the push_back, which may move the entries and leave an
    // earlier pointer dangling. With parent 0 or an unknown id the entry is stored but linked to
    // nothing.
    if (Entry* p = find(parent)) p->children.push_back(id);
}

bool RegistryModel::remove(platform::RegistryEntryId id)
{
    const Entry* entry = find(id);
    if (!entry) return false;
    // Children and parent are copied out because the recursive calls erase from entries_, which
    // shifts the elements that entry points into, and also edit this entry's own child list.
    const std::vector<platform::RegistryEntryId> children = entry->children;
    const platform::RegistryEntryId parent = entry->parent;
    for (const auto child : children)
        remove(child);
    if (Entry* p = find(parent)) std::erase(p->children, id);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    // Clears the switch with the entry, so one added later under the same id starts out readable.
    // Match failures are kept by class name and stay.
    unreadable_.erase(id);
    return true;
}

void RegistryModel::setMatchFailure(const QString& className, std::optional<platform::RegistryMatchError> failure)
{
    if (failure)
        matchFailures_[className] = *failure;
    else
        matchFailures_.erase(className);
}

void RegistryModel::setUnreadable(platform::RegistryEntryId id, bool unreadable)
{
    if (unreadable)
        unreadable_.insert(id);
    else
        unreadable_.erase(id);
}

platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>
RegistryModel::lookup(const QString& className) const
{
    using R = platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>;
    // Compares the searched name only: a failure set for IOService does not stop a search for
    // AppleSMC, although that class is an IOService.
    if (const auto it = matchFailures_.find(className); it != matchFailures_.end()) return R::failure(it->second);
    std::vector<platform::RegistryEntryId> out;
    for (const Entry& e : entries_)
        if (conformsTo(e.className, className)) out.push_back(e.id);
    return R::success(std::move(out));
}

const RegistryModel::Entry* RegistryModel::find(platform::RegistryEntryId id) const
{
    // Id 0 means no entry, which lets add() and remove() look up the parent of a root without a
    // special case. The pointer returned below holds only until entries_ next changes.
    if (id == 0) return nullptr;
    for (const Entry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

RegistryModel::Entry* RegistryModel::find(platform::RegistryEntryId id)
{
    // Casting const away is allowed because this overload runs on a non-const model.
    return const_cast<Entry*>(static_cast<const RegistryModel*>(this)->find(id));
}

std::vector<platform::RegistryEntryId> RegistryModel::matching(const QString& className) const
{
    auto found = lookup(className);
    return found ? std::move(found).value() : std::vector<platform::RegistryEntryId>{};
}

std::optional<QString> RegistryModel::className(platform::RegistryEntryId id) const
{
    if (const Entry* e = find(id)) return e->className;
    return std::nullopt;
}

std::optional<platform::Value::Dictionary> RegistryModel::properties(platform::RegistryEntryId id) const
{
    const Entry* e = find(id);
    // An unknown id and an unreadable entry give the same answer, whereas an entry without a
    // provider reads as an empty dictionary.
    if (!e || unreadable_.count(id) > 0) return std::nullopt;
    return e->properties ? e->properties() : platform::Value::Dictionary{};
}

std::optional<platform::Value> RegistryModel::property(platform::RegistryEntryId id, const QString& key) const
{
    // Builds the whole dictionary for a single key, so several reads in a row may see different
    // states of the model.
    const auto all = properties(id);
    if (!all) return std::nullopt;
    const auto it = all->find(key);
    if (it == all->end()) return std::nullopt;
    return it->second;
}

platform::RegistryEntryId RegistryModel::root() const
{
    return entries_.empty() ? 0 : entries_.front().id;
}

std::vector<platform::RegistryEntryId> RegistryModel::children(platform::RegistryEntryId id) const
{
    if (const Entry* e = find(id)) return e->children;
    return {};
}

QJsonObject RegistryModel::dump(const Entry& entry) const
{
    QJsonArray children;
    for (const auto child : entry.children)
        if (const Entry* c = find(child)) children.append(dump(*c));
    // Asks the provider directly, so the dump also shows the properties of entries switched to
    // unreadable.
    const platform::Value properties(entry.properties ? entry.properties() : platform::Value::Dictionary{});
    // The id is written as decimal text, 0x100000100 as "4294967552", because a JSON number held
    // as a double cannot carry every 64-bit value exactly.
    return QJsonObject{
        {QStringLiteral("id"), QString::number(entry.id)},
        {QStringLiteral("class"), entry.className},
        {QStringLiteral("properties"), readableJson(properties)},
        {QStringLiteral("children"), children},
    };
}

QJsonObject RegistryModel::dump() const
{
    if (entries_.empty()) return {};
    return dump(entries_.front());
}

} // namespace sim
