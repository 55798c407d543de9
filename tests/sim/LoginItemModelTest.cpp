/*
 * Checks the simulated login item, first as a model on its own and then through the settings and
 * status of a whole machine. The model keeps a raw status number and a flag that makes requests
 * fail; registering and unregistering move the status only while that flag is off. Names and
 * numbers convert both ways, which lets a machine setting accept either form and the status report
 * show the value as text.
 */
#include "sim/LoginItemModel.h"
#include "sim/Machine.h"

#include <gtest/gtest.h>

using sim::LoginItemModel;

namespace {

// Each case sets the status and the failure flag, performs one action, then compares the outcome
// and the status left behind.
TEST(LoginItemModelTest, RegisteringAndUnregisteringMoveTheStatusUnlessRefused)
{
    enum class Action { registerItem, unregisterItem };
    struct Case {
        const char* name;
        std::int64_t from;
        bool fails;
        Action action;
        // Success alone does not mean the item is enabled: registering an item that waits for
        // approval succeeds and leaves it waiting.
        bool succeeds;
        std::int64_t to;
    };
    const Case cases[] = {
        {"register from not registered", LoginItemModel::kNotRegistered, false, Action::registerItem, true,
         LoginItemModel::kEnabled},
        {"register from not found", LoginItemModel::kNotFound, false, Action::registerItem, true,
         LoginItemModel::kEnabled},
        {"register from an unknown raw status", 7, false, Action::registerItem, true, LoginItemModel::kEnabled},
        {"registering again gives no approval", LoginItemModel::kRequiresApproval, false, Action::registerItem, true,
         LoginItemModel::kRequiresApproval},
        {"unregister an enabled item", LoginItemModel::kEnabled, false, Action::unregisterItem, true,
         LoginItemModel::kNotRegistered},
        {"unregister one waiting for approval", LoginItemModel::kRequiresApproval, false, Action::unregisterItem, true,
         LoginItemModel::kNotRegistered},
        {"refused registration keeps the status", LoginItemModel::kNotRegistered, true, Action::registerItem, false,
         LoginItemModel::kNotRegistered},
        {"refused unregistration keeps the status", LoginItemModel::kEnabled, true, Action::unregisterItem, false,
         LoginItemModel::kEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginItemModel item;
        item.setStatus(c.from);
        item.setRegisterFails(c.fails);
        const auto result = c.action == Action::registerItem ? item.registerItem() : item.unregisterItem();
        EXPECT_EQ(static_cast<bool>(result), c.succeeds);
        EXPECT_EQ(item.status(), c.to);
        // A refusal must carry the full error, with code, domain and some description, besides
        // leaving the status alone.
        if (!result) {
            EXPECT_EQ(result.error().code, LoginItemModel::kRefusalCode);
            EXPECT_EQ(result.error().domain, QStringLiteral("SMAppServiceErrorDomain"));
            EXPECT_FALSE(result.error().description.isEmpty());
        }
    }
}

TEST(LoginItemModelTest, StatusNamesRoundTripAndOtherNumbersTravelRaw)
{
    // The last two numbers have no name, so they must survive the round trip as decimal text, the
    // negative one included.
    for (const std::int64_t raw :
         {LoginItemModel::kNotRegistered, LoginItemModel::kEnabled, LoginItemModel::kRequiresApproval,
          LoginItemModel::kNotFound, std::int64_t{42}, std::int64_t{-5}}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(LoginItemModel::statusFromName(LoginItemModel::statusName(raw)), raw);
    }
    EXPECT_EQ(LoginItemModel::statusName(LoginItemModel::kRequiresApproval), QStringLiteral("requiresApproval"));
    EXPECT_EQ(LoginItemModel::statusName(42), QStringLiteral("42"));
    // Names are matched with their exact case, and an empty string is neither a name nor a number.
    EXPECT_EQ(LoginItemModel::statusFromName(QStringLiteral("Enabled")), std::nullopt);
    EXPECT_EQ(LoginItemModel::statusFromName(QString()), std::nullopt);
}

TEST(LoginItemModelTest, MachineSettingsTakeNamesOrNumbersRefuseTheRestAndStatusShowsThem)
{
    sim::Machine machine;
    ASSERT_TRUE(machine.set(QStringLiteral("loginItem.status"), QStringLiteral("requiresApproval")));
    EXPECT_EQ(machine.loginItem().status(), LoginItemModel::kRequiresApproval);
    // A number without a name is accepted as it is. The 9 also serves as the marker that the
    // refused values below must leave in place.
    ASSERT_TRUE(machine.set(QStringLiteral("loginItem.status"), 9));
    EXPECT_EQ(machine.loginItem().status(), 9);

    // An unknown name, a fraction, a bool and null: only known names and whole numbers pass.
    for (const QJsonValue& bad :
         {QJsonValue(QStringLiteral("approved")), QJsonValue(1.5), QJsonValue(true), QJsonValue(QJsonValue::Null)}) {
        EXPECT_FALSE(machine.set(QStringLiteral("loginItem.status"), bad)) << bad.toVariant().toString().toStdString();
        EXPECT_EQ(machine.loginItem().status(), 9) << "a refused value changes nothing";
    }

    ASSERT_TRUE(machine.set(QStringLiteral("loginItem.registerFails"), true));
    // The refused registration leaves the status at 9, which the report then shows as the text
    // "9".
    EXPECT_FALSE(machine.loginItem().registerItem());
    const QJsonObject shown = machine.status().value(QStringLiteral("loginItem")).toObject();
    EXPECT_EQ(shown.value(QStringLiteral("status")).toString(), QStringLiteral("9"));
    EXPECT_TRUE(shown.value(QStringLiteral("registerFails")).toBool());
}

} // namespace
