/*
 * Drives the simulated Mac's accessibility tree and the notifications in it through the machine
 * service's named JSON requests, and looks into the model directly where a test needs its state.
 * The fixture's helpers build on one another: one sends a request, one adds the element it is
 * aimed at, and the others turn the reply into ids, text or action names. Elements travel as
 * integer ids, with 0 standing for none. Trust has to be granted before the tree can be read or
 * pressed, while posting works without it. Separate tests cover the limit on shown notifications
 * and the `ax` commands.
 */
#include "sim/AccessibilityModel.h"

#include "platform/Accessibility.h"
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

namespace axp = platform::simproto::accessibility;
namespace ax = platform::ax;

// Reaches the model as a client does: over the service's requests.
struct AccessibilityServiceTest : ::testing::Test {
    // Pins the service's clock to one UTC instant, so a time taken from it does not depend on when
    // or where the tests run.
    AccessibilityServiceTest()
    {
        service.setClock([] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC); });
    }
    // Expects success: a refusal is recorded as a failure and comes back as a null value, which
    // the helpers below read as 0, false or an empty list. Tests that want a refusal therefore
    // call service.handle() themselves.
    QJsonValue call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = service.handle(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << op << ": " << (reply ? "" : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // The cast is needed because QJsonValue has no constructor for unsigned 64-bit integers.
    // `more` is taken by value, so adding the element leaves the caller's object alone.
    QJsonObject on(std::uint64_t element, QJsonObject more = {})
    {
        more.insert(QLatin1String(axp::kElement), static_cast<qint64>(element));
        return more;
    }
    std::vector<std::uint64_t> children(std::uint64_t element)
    {
        std::vector<std::uint64_t> out;
        for (const QJsonValue& child : call(axp::kChildren, on(element)).toArray())
            out.push_back(static_cast<std::uint64_t>(child.toInteger()));
        return out;
    }
    // An empty result covers several cases: no value, a value that is not a string, or a string
    // that is empty. Tests use it as the sign that an element cannot be read or is gone.
    QString attribute(std::uint64_t element, const char* name)
    {
        const auto value =
            platform::Value::fromTaggedJson(call(axp::kAttribute, on(element, {{QLatin1String(axp::kName), name}})));
        return value && value->isString() ? *value->asString() : QString();
    }
    // Application → window → group → group → scroll area → group: the list of notifications.
    std::vector<std::uint64_t> shownNotifications()
    {
        std::uint64_t element = static_cast<std::uint64_t>(
            call(axp::kApplication,
                 {{QLatin1String(axp::kPid), qint64{sim::AccessibilityModel::kNotificationCenterPid}}})
                .toInteger());
        // Five steps down from the application, taking the first child at each level: window,
        // group, group, scroll area, group. A level without children sets the id to 0, which ends
        // the walk and gives an empty list.
        for (int level = 0; level < 5 && element != 0; ++level) {
            const auto kids = children(element);
            element = kids.empty() ? 0 : kids.front();
        }
        return element == 0 ? std::vector<std::uint64_t>{} : children(element);
    }
    std::uint64_t postBatteryAlert()
    {
        return static_cast<std::uint64_t>(call(axp::kPostBatteryAlert)[QLatin1String(axp::kElement)].toInteger());
    }
    std::uint64_t postMessage()
    {
        return static_cast<std::uint64_t>(
            call(axp::kPost,
                 {{QLatin1String(axp::kSender), QStringLiteral("com.apple.MobileSMS")},
                  {QLatin1String(axp::kTitle), QStringLiteral("Sam")},
                  {QLatin1String(axp::kBody), QStringLiteral("My battery is low")}})[QLatin1String(axp::kElement)]
                .toInteger());
    }
    QJsonArray actions(std::uint64_t element) { return call(axp::kActions, on(element)).toArray(); }
    // Takes the entry at the end of the list, so presses recorded earlier do not matter. With
    // nothing recorded the object is empty.
    QJsonObject lastPerformed() { return call(axp::kList)[QLatin1String(axp::kPerformed)].toArray().last().toObject(); }

    // Declared before the service that is built on it, so it also outlives the service. Tests read
    // it directly to check state without going through a request.
    sim::Machine machine;
    sim::MachineService service{machine};
};

TEST_F(AccessibilityServiceTest, WithoutTrustNothingIsReadAndNothingPressed)
{
    const std::uint64_t alert = postBatteryAlert();
    EXPECT_EQ(call(axp::kTrusted), false);
    EXPECT_TRUE(shownNotifications().empty());
    EXPECT_TRUE(attribute(alert, ax::kRole).isEmpty());
    // An untrusted press is answered with false and is not an error; an error would already fail
    // inside call(). The two checks below show that the alert stayed up and nothing was recorded.
    EXPECT_EQ(call(axp::kPerform, on(alert, {{QLatin1String(axp::kAction), QString::fromLatin1(ax::kPressAction)}})),
              false);
    EXPECT_EQ(machine.accessibility().shown().size(), 1u);
    EXPECT_TRUE(machine.accessibility().performed().empty());
}

TEST_F(AccessibilityServiceTest, TheBatteryAlertIsAnAlertFromTheBatteryNotifierWithItsTextsAndCloseButton)
{
    call(axp::kSetTrusted, {{QLatin1String(axp::kOn), true}});
    const std::uint64_t alert = postBatteryAlert();
    ASSERT_EQ(shownNotifications(), std::vector<std::uint64_t>{alert});
    EXPECT_EQ(attribute(alert, ax::kSubrole), QString::fromLatin1(ax::kNotificationAlertSubrole));
    EXPECT_EQ(attribute(alert, ax::kStackingIdentifier), QStringLiteral("com.apple.powerd"));
    const auto parts = children(alert);
    // The alert's children come in a fixed order: title, body, close button. The size is asserted
    // first because the lines below index into the list.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(attribute(parts[0], ax::kValue), QStringLiteral("Low Battery"));
    EXPECT_EQ(attribute(parts[1], ax::kValue),
              QStringLiteral("Your Mac will sleep soon unless plugged into a power outlet."));
    EXPECT_EQ(attribute(parts[2], ax::kRole), QString::fromLatin1(ax::kButtonRole));
    EXPECT_EQ(attribute(parts[2], ax::kDescription), QStringLiteral("Close"));
    EXPECT_EQ(actions(alert).size(), 2) << "press and Close, no Clear All while it is alone";
}

TEST_F(AccessibilityServiceTest, ClearAllIsOfferedBeforeCloseWhileMoreThanOneIsShownAndInTheMacsLanguage)
{
    call(axp::kSetTrusted, {{QLatin1String(axp::kOn), true}});
    const std::uint64_t alert = postBatteryAlert();
    postMessage();
    // The language changes after both notifications were posted, yet the descriptions come out in
    // German. They must not be fixed at the time of posting.
    ASSERT_TRUE(call(axp::kSetLanguage, {{QLatin1String(axp::kLanguage), QStringLiteral("de")}}).isObject());
    QStringList descriptions;
    for (const QJsonValue& action : actions(alert))
        descriptions << call(axp::kActionDescription, on(alert, {{QLatin1String(axp::kAction), action}})).toString();
    EXPECT_EQ(descriptions,
              (QStringList{QStringLiteral("drücken"), QStringLiteral("Alle entfernen"), QStringLiteral("Schließen")}));
    // A language the simulator does not accept is refused, so this goes to the service directly
    // and not through call().
    EXPECT_FALSE(service.handle(QString::fromLatin1(axp::kSetLanguage),
                                {{QLatin1String(axp::kLanguage), QStringLiteral("fr")}}));
}

TEST_F(AccessibilityServiceTest, EachControlHasItsEffectAndIsRecorded)
{
    call(axp::kSetTrusted, {{QLatin1String(axp::kOn), true}});
    const struct {
        const char* name;
        // Which element of the battery alert to act on: the notification or its close button.
        bool onCloseButton;
        // The action with that description.
        const char* description;
        const char* target;
        const char* effect;
        // How many notifications remain. A message and the alert make two, so closing or opening
        // the alert leaves 1 and Clear All leaves 0.
        std::size_t left;
    } cases[] = {
        {"Close", false, "Close", "notification", "closed", 1},
        {"pressing the notification", false, "press", "notification", "opened", 1},
        {"the close button", true, "press", "closeButton", "closed", 1},
        {"Clear All", false, "Clear All", "notification", "clearedAll", 0},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty screen. The message has to be there besides the alert,
        // because Clear All is offered only while more than one is shown.
        call(axp::kClear);
        postMessage();
        const std::uint64_t alert = postBatteryAlert();
        const std::uint64_t target = c.onCloseButton ? children(alert).back() : alert;
        // The action's name is looked up by its description, which is what the table holds. If no
        // description matches, the name stays empty and the assertion below stops the test before
        // it performs anything.
        QString action;
        for (const QJsonValue& name : actions(target)) {
            if (call(axp::kActionDescription, on(target, {{QLatin1String(axp::kAction), name}})).toString() ==
                QLatin1String(c.description))
                action = name.toString();
        }
        ASSERT_FALSE(action.isEmpty()) << c.name;
        EXPECT_EQ(call(axp::kPerform, on(target, {{QLatin1String(axp::kAction), action}})), true) << c.name;
        const QJsonObject performed = lastPerformed();
        EXPECT_EQ(performed[QLatin1String("target")], QLatin1String(c.target)) << c.name;
        EXPECT_EQ(performed[QLatin1String("effect")], QLatin1String(c.effect)) << c.name;
        EXPECT_EQ(performed[QLatin1String("sender")], QStringLiteral("com.apple.powerd")) << c.name;
        EXPECT_EQ(machine.accessibility().shown().size(), c.left) << c.name;
        // Holds for "opened" too: pressing the notification takes it off the screen, and its old
        // id no longer answers.
        EXPECT_TRUE(attribute(alert, ax::kRole).isEmpty()) << c.name << ": the closed alert's elements are gone";
    }
}

TEST_F(AccessibilityServiceTest, NotificationCenterIsARunningApplicationAndABadRequestIsRefused)
{
    bool found = false;
    // `|=` keeps a match found earlier, so the position of the app in the list does not matter.
    // Both the identifier and the pid have to match in the same entry.
    for (const QJsonValue& app : call(platform::simproto::kWorkspaceApps).toArray())
        found |= app[QLatin1String("bundleIdentifier")] == QStringLiteral("com.apple.notificationcenterui") &&
                 app[QLatin1String("pid")].toInteger() == sim::AccessibilityModel::kNotificationCenterPid;
    EXPECT_TRUE(found);
    // Each request has one thing wrong: no sender, an element given as text, no action to perform,
    // and no on/off value. They go to the service directly because a refusal is the expected
    // result.
    for (const auto& [op, arguments] : std::vector<std::pair<const char*, QJsonObject>>{
             {axp::kPost, {{QLatin1String(axp::kTitle), QStringLiteral("no sender")}}},
             {axp::kChildren, {{QLatin1String(axp::kElement), QStringLiteral("1")}}},
             {axp::kPerform, {{QLatin1String(axp::kElement), 1}}},
             {axp::kSetTrusted, {}}}) {
        EXPECT_FALSE(service.handle(QString::fromLatin1(op), arguments)) << op;
    }
}

TEST(AccessibilityModelTest, KeepsOnlyTheNewestNotifications)
{
    sim::AccessibilityModel model;
    // Posts two more than fit, titled from 0 up to kMaxShown + 1. The list is newest first, so the
    // front must carry the last title.
    for (std::size_t i = 0; i < sim::AccessibilityModel::kMaxShown + 2; ++i)
        ASSERT_TRUE(model.post({QStringLiteral("com.example.app"), QString::number(i), {}}));
    EXPECT_EQ(model.shown().size(), sim::AccessibilityModel::kMaxShown);
    EXPECT_EQ(model.shown().front().title, QString::number(sim::AccessibilityModel::kMaxShown + 1));
}

TEST(AccessibilityCommandTest, TheAxCommandsMapOntoTheirRequests)
{
    // Granting and revoking share one request and differ only in its argument, so this table
    // cannot tell them apart. The revoke check after the loop does.
    const struct {
        QStringList args;
        const char* op;
    } cases[] = {
        {{QStringLiteral("ax")}, axp::kList},
        {{QStringLiteral("ax"), QStringLiteral("grant")}, axp::kSetTrusted},
        {{QStringLiteral("ax"), QStringLiteral("revoke")}, axp::kSetTrusted},
        {{QStringLiteral("ax"), QStringLiteral("battery-alert")}, axp::kPostBatteryAlert},
        {{QStringLiteral("ax"), QStringLiteral("clear")}, axp::kClear},
        {{QStringLiteral("ax"), QStringLiteral("language"), QStringLiteral("de")}, axp::kSetLanguage},
        {{QStringLiteral("ax"), QStringLiteral("post"), QStringLiteral("com.x"), QStringLiteral("T"),
          QStringLiteral("B")},
         axp::kPost},
    };
    for (const auto& c : cases) {
        const auto command = sim::parseSimCommand(c.args);
        ASSERT_TRUE(command) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
    }
    const auto revoke = sim::parseSimCommand({QStringLiteral("ax"), QStringLiteral("revoke")});
    EXPECT_EQ(revoke.value().arguments[QLatin1String(axp::kOn)], false);
    // The `--alert` option turns the banner argument off in the request; the sender, title and
    // body are given as before.
    const auto alert = sim::parseSimCommand({QStringLiteral("ax"), QStringLiteral("post"), QStringLiteral("com.x"),
                                             QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("--alert")});
    EXPECT_EQ(alert.value().arguments[QLatin1String(axp::kBanner)], false);
    // An unknown word after `ax` is refused by the parser, so no request is built from it.
    EXPECT_FALSE(sim::parseSimCommand({QStringLiteral("ax"), QStringLiteral("press")}));
}

} // namespace
