/*
 * Turns the widget snapshot into picker entries, both for single devices and for ways of choosing
 * devices. Device listing, id lookup, text search and the default all start from allEntities,
 * which calls the loader each time, so two calls in a row can see different snapshots; the device
 * overrides then only convert the result to AppEntity. The selection side needs the snapshot just
 * to decide whether the menu bar pins are offered, while resolving stored ids and giving its
 * default work without one.
 */
#include "widgets/extension/DeviceQueries.h"

#include "widgets/model/WidgetConfiguration.h"
#include "widgets/views/WidgetTexts.h"

#include <algorithm>
#include <set>

using namespace foundation;

namespace widgetext {

using widgetmodel::AppEntity;

namespace {

// The query's own texts are looked up in the locale of the moment.
widgetviews::WidgetTranslator queryTranslator(const QLocale& current)
{
    return widgetviews::WidgetTranslator::forLanguage(current.bcp47Name());
}

template <class T> std::vector<AppEntity> asAppEntities(const std::vector<T>& list)
{
    std::vector<AppEntity> out;
    out.reserve(list.size());
    for (const T& e : list)
        out.push_back(e.asAppEntity());
    return out;
}

} // namespace

AppEntity DeviceSelectionEntity::display() const
{
    if (id == QLatin1String("custom"))
        return {id, QStringLiteral("Custom"), QStringLiteral("Pick devices and their order"),
                QStringLiteral("checklist"), true};
    if (id == QLatin1String("menuBarPins"))
        return {id, QStringLiteral("Same as menu bar"), QStringLiteral("The devices pinned to your menu bar"),
                QStringLiteral("menubar.rectangle"), true};
    // The id is passed through as given, so an unrecognised one shows the Automatic texts without
    // being rewritten to "automatic".
    return {id, QStringLiteral("Automatic"), QStringLiteral("Everything Ambrel shows, as many as fit"),
            QStringLiteral("wand.and.stars"), true};
}

std::vector<DeviceEntity> DeviceEntityQuery::allEntities(const QLocale& current) const
{
    // An unset loader counts as a failed load: both give an empty list, without even this Mac.
    const std::optional<widgetmodel::WidgetSnapshot> snapshot = load_ ? load_() : std::nullopt;
    if (!snapshot) return {};
    std::vector<DeviceEntity> out;
    if (snapshot->mac)
        out.push_back({QString::fromLatin1(widgetmodel::kWidgetThisMacKey), snapshot->mac->name,
                       snapshot->mac->symbolName,
                       queryTranslator(current).localized(QStringLiteral("This Mac"),
                                                          "Widget device picker: subtitle of this Mac")});
    // Keys already listed from the snapshot's devices. A remembered device among them is skipped
    // below, so it appears once and without the away subtitle.
    std::set<QString> present;
    for (const widgetmodel::WidgetDevice& d : snapshot->devices) {
        out.push_back({d.key, d.name, d.symbolName, std::nullopt});
        present.insert(d.key);
    }
    // Pointers into snapshot->knownDevices, which stays alive and unmodified until the function
    // returns.
    std::vector<const widgetmodel::WidgetKnownDevice*> known;
    for (const widgetmodel::WidgetKnownDevice& k : snapshot->knownDevices)
        if (!present.count(k.key)) known.push_back(&k);
    // Stable, so devices last seen at the same moment keep the snapshot's order and the picker
    // does not reshuffle between listings.
    std::stable_sort(known.begin(), known.end(),
                     [](const widgetmodel::WidgetKnownDevice* a, const widgetmodel::WidgetKnownDevice* b) {
                         return a->lastSeen > b->lastSeen;
                     });
    if (!known.empty()) {
        const QString away = queryTranslator(current).localized(QStringLiteral("Not connected"),
                                                                "Widget device picker: subtitle of a device away");
        for (const widgetmodel::WidgetKnownDevice* k : known)
            out.push_back({k->key, k->name, k->symbolName, away});
    }
    return out;
}

std::vector<DeviceEntity> DeviceEntityQuery::entitiesForIdentifiers(const QStringList& ids,
                                                                    const QLocale& current) const
{
    // One listing serves the whole request, so all ids are resolved against the same snapshot.
    const std::vector<DeviceEntity> all = allEntities(current);
    std::vector<DeviceEntity> out;
    std::optional<QString> forgotten;
    // Repeats are kept: with only A listed, the ids A, X, A give A, a forgotten X, then A again,
    // so results line up with ids by position.
    for (const QString& id : ids) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const DeviceEntity& e) { return e.id == id; });
        if (it != all.end()) {
            out.push_back(*it);
            continue;
        }
        // Looked up at the first unknown id and reused for later ones; a request whose ids are all
        // listed never needs it.
        if (!forgotten)
            forgotten = queryTranslator(current).localized(
                QStringLiteral("Forgotten device"), "Widget device picker: a chosen device the app no longer knows");
        // Keeping the stored id lets the same choice resolve to the real device once a later
        // snapshot lists it again.
        out.push_back({id, *forgotten, QStringLiteral("questionmark.circle"), std::nullopt});
    }
    return out;
}

std::vector<DeviceEntity> DeviceEntityQuery::entitiesMatchingText(const QString& text, const QLocale& current) const
{
    // The kept text is the half-open range from begin to end: two spaces, "Air pods" and one space
    // (size 11) give begin 2 and end 10, so 8 characters remain. Blank-only text ends with begin
    // equal to end, an empty needle, and so matches everything.
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const QString needle = text.mid(begin, end - begin);
    std::vector<DeviceEntity> all = allEntities(current);
    if (needle.isEmpty()) return all;
    // The locale's case folding: lower-case both sides in the current locale.
    const QString folded = current.toLower(needle);
    std::vector<DeviceEntity> out;
    for (DeviceEntity& e : all)
        if (current.toLower(e.name).contains(folded)) out.push_back(std::move(e));
    return out;
}

std::optional<DeviceEntity> DeviceEntityQuery::defaultEntity(const QLocale& current) const
{
    // Listing order decides, so a present device wins over one that is away, but an away device is
    // still preferred to this Mac.
    for (const DeviceEntity& e : allEntities(current))
        if (e.id != QLatin1String(widgetmodel::kWidgetThisMacKey)) return e;
    // Reached when the first listing held nothing but this Mac, or nothing at all. This is a fresh
    // read, so its front is whatever heads the list now.
    const std::vector<DeviceEntity> again = allEntities(current);
    if (again.empty()) return std::nullopt;
    return again.front();
}

std::vector<AppEntity> DeviceEntityQuery::suggestedEntities(const QLocale& current) const
{
    return asAppEntities(allEntities(current));
}

std::vector<AppEntity> DeviceEntityQuery::entitiesFor(const QStringList& ids, const QLocale& current) const
{
    return asAppEntities(entitiesForIdentifiers(ids, current));
}

std::vector<AppEntity> DeviceEntityQuery::entitiesMatching(const QString& text, const QLocale& current) const
{
    return asAppEntities(entitiesMatchingText(text, current));
}

std::optional<AppEntity> DeviceEntityQuery::defaultResult(const QLocale& current) const
{
    const auto e = defaultEntity(current);
    return e ? std::optional<AppEntity>(e->asAppEntity()) : std::nullopt;
}

std::vector<DeviceSelectionEntity> DeviceSelectionQuery::options() const
{
    std::vector<DeviceSelectionEntity> out{{QStringLiteral("automatic")}, {QStringLiteral("custom")}};
    const std::optional<widgetmodel::WidgetSnapshot> snapshot = load_ ? load_() : std::nullopt;
    // No snapshot and a snapshot without pins look the same here: only the first two options are
    // offered.
    if (snapshot && !snapshot->pinnedKeys.isEmpty()) out.push_back({QStringLiteral("menuBarPins")});
    return out;
}

std::vector<DeviceSelectionEntity> DeviceSelectionQuery::recognised(const QStringList& ids)
{
    std::vector<DeviceSelectionEntity> out;
    // Pins are not checked here, so a stored "menuBarPins" still resolves after the last pin is
    // gone, although options() has stopped offering it.
    for (const QString& id : ids)
        if (widgetmodel::fromRawValue<widgetmodel::WidgetDeviceSelection>(id)) out.push_back({id});
    return out;
}

std::vector<AppEntity> DeviceSelectionQuery::suggestedEntities(const QLocale&) const
{
    std::vector<AppEntity> out;
    for (const DeviceSelectionEntity& e : options())
        out.push_back(e.display());
    return out;
}

std::vector<AppEntity> DeviceSelectionQuery::entitiesFor(const QStringList& ids, const QLocale&) const
{
    std::vector<AppEntity> out;
    for (const DeviceSelectionEntity& e : recognised(ids))
        out.push_back(e.display());
    return out;
}

std::optional<AppEntity> DeviceSelectionQuery::defaultResult(const QLocale&) const
{
    // Independent of the snapshot, so there is a default even before one was ever written.
    return DeviceSelectionEntity{QStringLiteral("automatic")}.display();
}

} // namespace widgetext
