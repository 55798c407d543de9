#include "widgets/views/WidgetTexts.h"

#include "foundation/AppLanguage.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "widgets/model/WidgetSnapshot.h"

#include <cmath>
#include <map>
#include <mutex>

using namespace foundation;

namespace widgetviews {

WidgetTranslator::WidgetTranslator() : code_(QStringLiteral("en")) {}

WidgetTranslator WidgetTranslator::forLanguage(const QString& code)
{
    // Reading a table checks each of its entries, and a host draws every placed widget each minute.
    // The tables are resources built into the program, so they cannot change while it runs: one translator per
    // language lasts. Bounded, since a snapshot names its own language.
    constexpr std::size_t kMaxLanguages = 16;
    static std::mutex mutex;
    static std::map<QString, WidgetTranslator> made;
    const std::lock_guard lock(mutex);
    if (const auto it = made.find(code); it != made.end()) return it->second;
    if (made.size() >= kMaxLanguages) made.clear();
    return made.emplace(code, parse(code)).first->second;
}

WidgetTranslator WidgetTranslator::parse(const QString& code)
{
    WidgetTranslator out;
    out.code_ = AppLanguage(AppLanguage::system).effectiveCode(QStringList{code});
    // Shared with the app's own table when both are in one language; a language without a table shows English.
    auto read = StringsTable::compiledResource(QString::fromLatin1(LocalizationManager::kBundledTablesFolder) + u'/' +
                                               out.code_ + QStringLiteral(".lproj/") +
                                               QString::fromLatin1(LocalizationManager::kCompiledTableFileName));
    if (read) out.table_ = std::move(read).value();
    return out;
}

WidgetTranslator WidgetTranslator::forSnapshot(const widgetmodel::WidgetSnapshot* snapshot, const QLocale& host)
{
    if (snapshot && snapshot->languageCode && !snapshot->languageCode->isEmpty())
        return forLanguage(*snapshot->languageCode);
    return forLanguage(host.bcp47Name());
}

QString WidgetTranslator::localized(const QString& englishKey, const char* /*comment*/) const
{
    if (!table_) return englishKey;
    return table_->value(englishKey).value_or(englishKey);
}

QString WidgetTranslator::relativeAge(double seconds) const
{
    const long long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long minutes = total / 60, hours = total / 3600, days = total / 86400;
    if (total < 60)
        return formatLocalized(localized(QStringLiteral("%lld sec"), "Widget relative age: seconds"), {total});
    if (hours < 1)
        return formatLocalized(localized(QStringLiteral("%lld min"), "Widget relative age: minutes"), {minutes});
    if (days < 1) {
        const long long rest = minutes % 60;
        if (rest == 0)
            return formatLocalized(localized(QStringLiteral("%lld hr"), "Widget relative age: hours"), {hours});
        return formatLocalized(localized(QStringLiteral("%lld hr, %lld min"), "Widget relative age: hours and minutes"),
                               {hours, rest});
    }
    if (days == 1) return localized(QStringLiteral("1 day"), "Widget relative age: one day");
    return formatLocalized(localized(QStringLiteral("%lld days"), "Widget relative age: days"), {days});
}

} // namespace widgetviews
