/*
 * Turns what was read of a running process, a notification or a control into a yes, a no or a
 * reason, using fixed lists of identifiers and localized labels. A caller first narrows the
 * running applications with systemNotificationProcesses, then passes each notification to
 * classify, and looks for a way to close it with closeAction or, failing that, isCloseButton. Both
 * of those rest on isCloseLabel, so one label list decides what may be pressed. The lists are
 * function-local statics, built once on first use and only read afterwards.
 */
#include "ui/overlays/BatteryNotificationMatcher.h"

#include "platform/Accessibility.h"

#include <algorithm>
#include <set>

namespace overlays {

namespace BatteryNotificationMatcher {

namespace {

QStringList fromUtf8(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out.append(QString::fromUtf8(text));
    return out;
}

// Close labels are the even entries of closeActionNames(), clear-all labels the odd ones.
QStringList everyOther(const QStringList& names, qsizetype first)
{
    // With first 0 the 22 names give indexes 0, 2, ... 20, and with first 1 they give 1, 3, ...
    // 21, so 11 each. A new language must be added as a pair, close label first, or every later
    // label changes sides.
    QStringList out;
    for (qsizetype i = first; i < names.size(); i += 2)
        out.append(names.at(i));
    return out;
}

} // namespace

const QStringList& notificationProcessBundleIdentifiers()
{
    static const QStringList ids =
        fromUtf8({"com.apple.notificationcenterui", "com.apple.NotificationCenter", "com.apple.systemuiserver",
                  "com.apple.coreservices.uiagent", "com.apple.UserNotificationCenter", "com.apple.controlcenter"});
    return ids;
}

std::vector<platform::RunningApplication>
systemNotificationProcesses(const std::vector<platform::RunningApplication>& running)
{
    std::vector<platform::RunningApplication> out;
    // Keyed by process identifier, because one process can match both an identifier and the name
    // prefix. It keeps the place of its first match.
    std::set<std::int64_t> taken;
    const auto take = [&](const platform::RunningApplication& app) {
        if (taken.insert(app.processIdentifier).second) out.push_back(app);
    };
    for (const QString& id : notificationProcessBundleIdentifiers()) {
        for (const auto& app : running) {
            if (app.bundleIdentifier == id) take(app);
        }
    }
    for (const auto& app : running) {
        if (app.localizedName.toLower().startsWith(QLatin1String(kNotificationProcessNamePrefix))) take(app);
    }
    return out;
}

bool isNotificationSubrole(const QString& subrole)
{
    return subrole == QLatin1String(platform::ax::kNotificationAlertSubrole) ||
           subrole == QLatin1String(platform::ax::kNotificationBannerSubrole);
}

const QStringList& batteryAlertKeywords()
{
    static const QStringList keywords = fromUtf8({
        "low battery",
        "battery is not charging",
        "batterie fast leer",
        "batteriestand niedrig",
        "batería baja",
        "queda poca batería",
        "batterie faible",
        "niveau de batterie faible",
        "电池电量不足",
        "电量低",
        "電池電量不足",
        "バッテリー残量低下",
        "バッテリーが少なく",
        "배터리 부족",
        "배터리가 부족",
        "bateria fraca",
        "bateria com pouca carga",
        "batteria scarica",
        "batteria quasi esaurita",
        "низкий заряд",
        "батарея разряжена",
        "batterij bijna leeg",
        "niski poziom baterii",
        "lågt batteri",
        "lavt batteri",
        "lavt batteri",
        "akku vähissä",
        "düşük pil",
        "البطارية منخفضة",
        "बैटरी कम",
    });
    return keywords;
}

std::optional<QString> matchedKeyword(const QString& text)
{
    // The keywords are stored in lower case and only the text is lowered here, so a keyword with a
    // capital would never match. "Low Battery: 10%" yields "low battery".
    const QString lower = text.toLower();
    for (const QString& keyword : batteryAlertKeywords()) {
        if (lower.contains(keyword)) return keyword;
    }
    return std::nullopt;
}

const QStringList& closeActionNames()
{
    static const QStringList names = fromUtf8({
        "Close",  "Clear All",    "Schließen", "Alle entfernen", "Cerrar",  "Borrar todo",      "关闭",   "清除全部",
        "Fermer", "Tout effacer", "Закрыть",   "Очистить все",   "إغلاق",   "مسح الكل",         "Fechar", "Limpar tudo",
        "閉じる", "すべてクリア", "बंद करें",     "सभी हटाएं",       "Zamknij", "Wyczyść wszystko",
    });
    return names;
}

bool isCloseLabel(const QString& description)
{
    static const QStringList labels = everyOther(closeActionNames(), 0);
    // The whole label must match, including case: "Close" passes, while "close" and "Close Window"
    // do not.
    return labels.contains(description);
}

bool isClearAllLabel(const QString& description)
{
    static const QStringList labels = everyOther(closeActionNames(), 1);
    return labels.contains(description);
}

Verdict classify(const NotificationElement& element)
{
    if (!isNotificationSubrole(element.subrole)) return Verdict::notANotification;
    // Tested before the sender, so a notification without text is empty whoever sent it. A missing
    // sender is an empty string and ends as otherSender on the next line.
    if (element.text.isEmpty()) return Verdict::empty;
    if (element.sender != QLatin1String(kBatteryNotifierBundleIdentifier)) return Verdict::otherSender;
    if (!matchedKeyword(element.text)) return Verdict::noBatteryKeyword;
    return Verdict::batteryAlert;
}

std::optional<QString> closeAction(const std::vector<Action>& actions)
{
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [](const Action& a) { return a.second && isCloseLabel(*a.second); });
    if (found == actions.end()) return std::nullopt;
    return found->first;
}

bool isCloseButton(const ChildControl& child)
{
    if (child.role != QLatin1String(platform::ax::kButtonRole)) return false;
    // The title counts only when the description is empty. A button described as "Options" and
    // titled "Close" is refused.
    const QString& label = child.description.isEmpty() ? child.title : child.description;
    return isCloseLabel(label) && child.actionNames.contains(QLatin1String(platform::ax::kPressAction));
}

} // namespace BatteryNotificationMatcher

} // namespace overlays
