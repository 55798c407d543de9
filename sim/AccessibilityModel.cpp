/*
 * Keeps a simulated element tree in one map, elements_, where parents refer to their children by
 * id, and lets a client look elements up and perform actions on them. The constructor builds the
 * fixed chain down to the list, and post() then hangs a small subtree there for each notification.
 * shown_ mirrors the list's children in the same order, so adding and removing must touch both.
 * Each change to the number shown ends in refreshActions(), because the actions on offer depend on
 * it. perform() accepts an action only if the element currently offers it, records it, then
 * removes what it hit.
 */
#include "sim/AccessibilityModel.h"

#include "platform/Accessibility.h"

#include <QtCore/QJsonObject>

#include <algorithm>

namespace sim {

namespace ax = platform::ax;

namespace {

// The Mac names a custom action after its label and target; only its description is localized.
const QString kCloseAction = QStringLiteral("Name:Close\nTarget:0x0\nSelector:(null)");
const QString kClearAllAction = QStringLiteral("Name:Clear All\nTarget:0x0\nSelector:(null)");

struct Translation {
    const char* english;
    const char* german;
};

// The English text doubles as the lookup key for label(), so a text used there must match its row
// exactly. The literals hold umlauts, which is why label() decodes them as UTF-8 and not Latin-1.
constexpr Translation kLabels[] = {
    {"Close", "Schließen"},
    {"Clear All", "Alle entfernen"},
    {"press", "drücken"},
    {"Low Battery", "Batteriestand niedrig"},
    {"Your Mac will sleep soon unless plugged into a power outlet.",
     "Dein Mac wechselt bald in den Ruhezustand, wenn er nicht an eine Steckdose angeschlossen wird."},
};

AxElement node(const char* role, QString value = {})
{
    AxElement element;
    element.role = QString::fromLatin1(role);
    element.value = std::move(value);
    return element;
}

} // namespace

// Ids are handed out in order from 1: the application gets 1, the window 2, the groups 3 and 4,
// the scroll area 5 and the list 6. The first notification then takes 7 for its title, 8 for its
// body, 9 for its button and 10 for its group.
AccessibilityModel::AccessibilityModel()
{
    AxElement application = node("AXApplication");
    application.title = QString::fromLatin1(kNotificationCenterName);
    application_ = add(std::move(application));
    std::uint64_t parent = application_;
    for (const char* role : {ax::kWindowRole, ax::kGroupRole, ax::kGroupRole, ax::kScrollAreaRole, ax::kGroupRole}) {
        const std::uint64_t child = add(node(role));
        elements_.at(parent).children.push_back(child);
        parent = child;
    }
    list_ = parent;
}

// Relabels the elements already in the tree. Titles and bodies stay as they were posted, and so do
// the descriptions in the recorded actions. An unknown language is refused before anything
// changes.
platform::Result<void, QString> AccessibilityModel::setLanguage(const QString& language)
{
    if (language != QLatin1String("en") && language != QLatin1String("de"))
        return platform::Result<void, QString>::failure(QStringLiteral("the language is en or de"));
    // Must come before the loop, since label() reads language_.
    language_ = language;
    for (auto& [id, element] : elements_) {
        for (auto& [name, description] : element.actions) {
            if (name == kCloseAction) description = label("Close");
            if (name == kClearAllAction) description = label("Clear All");
            if (name == QLatin1String(ax::kPressAction)) description = label("press");
        }
        if (element.role == QLatin1String(ax::kButtonRole)) element.description = label("Close");
    }
    return platform::Result<void, QString>::success();
}

QString AccessibilityModel::label(const char* english) const
{
    for (const Translation& t : kLabels) {
        if (qstrcmp(t.english, english) == 0)
            return QString::fromUtf8(language_ == QLatin1String("de") ? t.german : t.english);
    }
    return QString::fromUtf8(english);
}

std::vector<AppState> AccessibilityModel::processes() const
{
    return {{kNotificationCenterPid,
             QString::fromLatin1(kNotificationCenterBundleIdentifier),
             QString::fromLatin1(kNotificationCenterName),
             true,
             false,
             {}}};
}

// The id is copied out before the element is moved into the map. Ids are not reused, even after
// clear(), so an id held for a removed element finds nothing instead of a newer element.
std::uint64_t AccessibilityModel::add(AxElement element)
{
    element.id = nextId_++;
    const std::uint64_t id = element.id;
    elements_.emplace(id, std::move(element));
    return id;
}

platform::Result<std::uint64_t, QString> AccessibilityModel::post(const NotificationPost& notification)
{
    using R = platform::Result<std::uint64_t, QString>;
    // Checked before the first add(), so a refused post leaves no stray elements in the map.
    if (notification.sender.isEmpty()) return R::failure(QStringLiteral("a notification needs its sender"));

    const std::uint64_t title = add(node(ax::kStaticTextRole, notification.title));
    const std::uint64_t body = add(node(ax::kStaticTextRole, notification.body));
    AxElement button = node(ax::kButtonRole);
    button.description = label("Close");
    button.actions = {{QString::fromLatin1(ax::kPressAction), label("press")}};
    const std::uint64_t close = add(std::move(button));

    AxElement group = node(ax::kGroupRole);
    group.subrole =
        QString::fromLatin1(notification.banner ? ax::kNotificationBannerSubrole : ax::kNotificationAlertSubrole);
    group.stackingIdentifier = notification.sender;
    group.children = {title, body, close};
    const std::uint64_t id = add(std::move(group));

    // Both lists take the new entry at the front, which makes the back of shown_ the oldest: the
    // 21st post drops the first.
    auto& list = elements_.at(list_).children;
    list.insert(list.begin(), id);
    shown_.insert(shown_.begin(),
                  {id, notification.sender, notification.title, notification.body, notification.banner});
    while (shown_.size() > kMaxShown)
        removeNotification(shown_.back().element);
    // The new group has no actions until this call, and a second notification also gives the first
    // one its "Clear All".
    refreshActions();
    return R::success(id);
}

// The texts are translated once, at posting. value() can be taken unchecked because the sender is
// a non-empty constant, the one thing post() insists on.
std::uint64_t AccessibilityModel::postBatteryAlert()
{
    return post({QString::fromLatin1(kBatteryNotifierBundleIdentifier), label("Low Battery"),
                 label("Your Mac will sleep soon unless plugged into a power outlet."), false})
        .value();
}

// Trust, language, the prompt history and the id counter survive.
void AccessibilityModel::clear()
{
    while (!shown_.empty())
        removeNotification(shown_.front().element);
    performed_.clear();
}

// Expects a notification's id, since the children of whatever it finds are erased too; an id no
// longer in the map is ignored. The id is passed by value because callers read it from shown_,
// which shrinks here.
void AccessibilityModel::removeNotification(std::uint64_t notification)
{
    const auto found = elements_.find(notification);
    if (found == elements_.end()) return;
    // The children go first, while the group still lists their ids. Erasing other map entries
    // leaves the iterator valid.
    for (const std::uint64_t child : found->second.children)
        elements_.erase(child);
    elements_.erase(found);
    auto& list = elements_.at(list_).children;
    list.erase(std::remove(list.begin(), list.end(), notification), list.end());
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](const ShownNotification& n) { return n.element == notification; }),
                 shown_.end());
    refreshActions();
}

// Rebuilds each list from scratch, so going from two notifications to one drops "Clear All" from
// the one left.
void AccessibilityModel::refreshActions()
{
    const bool stacked = shown_.size() > 1;
    for (const ShownNotification& n : shown_) {
        auto& actions = elements_.at(n.element).actions;
        actions = {{QString::fromLatin1(ax::kPressAction), label("press")}};
        if (stacked) actions.emplace_back(kClearAllAction, label("Clear All"));
        actions.emplace_back(kCloseAction, label("Close"));
    }
}

// With the first notification shown, 7, 8, 9 and 10 all give 10, while the list's own id, 6, gives
// 0. Since ids start at 1, 0 can't be mistaken for an element.
std::uint64_t AccessibilityModel::notificationOf(std::uint64_t id) const
{
    for (const ShownNotification& n : shown_) {
        const auto& children = elements_.at(n.element).children;
        if (n.element == id || std::find(children.begin(), children.end(), id) != children.end()) return n.element;
    }
    return 0;
}

std::uint64_t AccessibilityModel::applicationElement(std::int64_t pid) const
{
    return pid == kNotificationCenterPid ? application_ : 0;
}

// The pointer leads into the map: adding elements leaves it valid, removing that element does not.
const AxElement* AccessibilityModel::element(std::uint64_t id) const
{
    if (!trusted_) return nullptr;
    const auto found = elements_.find(id);
    return found == elements_.end() ? nullptr : &found->second;
}

bool AccessibilityModel::perform(std::uint64_t id, const QString& action, const QDateTime& now)
{
    const AxElement* target = element(id);
    if (!target) return false;
    const auto offered =
        std::find_if(target->actions.begin(), target->actions.end(), [&](const auto& a) { return a.first == action; });
    // "Clear All" on a lone notification ends here, because it isn't offered then.
    if (offered == target->actions.end()) return false;

    // Holds copies, because the removal below destroys the element that target and offered point
    // into.
    PerformedAxAction record{id, action, offered->second, QStringLiteral("other"), {}, QStringLiteral("none"), now};
    const std::uint64_t notification = notificationOf(id);
    if (notification != 0) {
        record.sender = elements_.at(notification).stackingIdentifier;
        const bool onNotification = notification == id;
        // The static texts carry no actions, so a child that gets this far is the close button.
        record.target = onNotification ? QStringLiteral("notification") : QStringLiteral("closeButton");
        if (action == kClearAllAction) {
            record.effect = QStringLiteral("clearedAll");
        } else if (onNotification && action == QLatin1String(ax::kPressAction)) {
            record.effect = QStringLiteral("opened");
        } else {
            // Reached by the custom "Close" on the notification and by a press on its button:
            // pressing 9 records "closeButton" and "closed", and group 10 goes.
            record.effect = QStringLiteral("closed");
        }
    }
    performed_.push_back(record);
    if (performed_.size() > kPerformedCapacity) performed_.erase(performed_.begin());

    if (record.effect == QLatin1String("clearedAll")) {
        while (!shown_.empty())
            removeNotification(shown_.front().element);
    } else if (notification != 0) {
        // "opened" and "closed" both take the notification away.
        removeNotification(notification);
    }
    return true;
}

// Reads shown_ and not element(), so it answers without trust as well.
QJsonArray AccessibilityModel::shownJson() const
{
    QJsonArray out;
    for (const ShownNotification& n : shown_)
        out.append(QJsonObject{
            {QStringLiteral("element"), static_cast<qint64>(n.element)},
            {QStringLiteral("sender"), n.sender},
            {QStringLiteral("subrole"),
             QString::fromLatin1(n.banner ? ax::kNotificationBannerSubrole : ax::kNotificationAlertSubrole)},
            {QStringLiteral("title"), n.title},
            {QStringLiteral("body"), n.body},
        });
    return out;
}

void AccessibilityModel::recordPromptingQuery(const QDateTime& now)
{
    // Keeps counting after the times are capped: after 51 queries the count is 51, with 50 times
    // kept.
    ++promptingQueries_;
    promptTimes_.push_back(now.toUTC());
    if (promptTimes_.size() > kPromptCapacity) promptTimes_.erase(promptTimes_.begin());
}

QJsonObject AccessibilityModel::promptsJson() const
{
    QJsonArray times;
    for (const QDateTime& time : promptTimes_)
        times.append(time.toString(Qt::ISODateWithMs));
    return {{QStringLiteral("count"), promptingQueries_}, {QStringLiteral("times"), times}};
}

// Times are converted to UTC here, as perform() stores them the way they were given.
QJsonArray AccessibilityModel::performedJson() const
{
    QJsonArray out;
    for (const PerformedAxAction& p : performed_)
        out.append(QJsonObject{
            {QStringLiteral("element"), static_cast<qint64>(p.element)},
            {QStringLiteral("action"), p.action},
            {QStringLiteral("description"), p.description},
            {QStringLiteral("target"), p.target},
            {QStringLiteral("sender"), p.sender},
            {QStringLiteral("effect"), p.effect},
            {QStringLiteral("time"), p.time.toUTC().toString(Qt::ISODateWithMs)},
        });
    return out;
}

} // namespace sim
