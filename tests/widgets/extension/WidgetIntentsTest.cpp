/*
 * Checks how the parameters a user sets on a widget become the configuration it is drawn from.
 * Intents are filled in directly or built with fromValues, and their config() is compared with an
 * expected configuration. One test starts a step earlier, from stored JSON that is resolved
 * against a schema and the two queries. The last test checks which bundle, widgets and parameters
 * a system version gets. The appearance parameter runs through most of this, since modern intents
 * have it and legacy ones do not.
 */
#include "ExtensionTestData.h"

#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/extension/WidgetIntents.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace widgetext;

using namespace exttest;

namespace {

// Uses the id as the name as well, since these tests only look at which ids reach the
// configuration.
std::vector<DeviceEntity> entities(QStringList ids)
{
    std::vector<DeviceEntity> out;
    for (const QString& id : ids)
        out.push_back({id, id, QStringLiteral("circle"), std::nullopt});
    return out;
}

struct BatteriesCase {
    const char* name;
    BatteriesWidgetIntent intent;
    widgetmodel::WidgetBatteriesConfig expected;
};

// Sets only the three fields that most cases vary. The others keep the values of a fresh
// configuration, so a case also fails when the conversion touches a field it should leave alone.
widgetmodel::WidgetBatteriesConfig batteries(widgetmodel::WidgetDeviceSelection selection, QStringList keys = {},
                                             bool monochrome = false)
{
    widgetmodel::WidgetBatteriesConfig c;
    c.selection = selection;
    c.customKeys = std::move(keys);
    c.monochrome = monochrome;
    return c;
}

TEST(BatteriesWidgetIntentTest, ConvertsEachSelectionAndKeepsTheChosenDevices)
{
    using S = widgetmodel::WidgetDeviceSelection;
    // Each intent starts from its defaults and changes only what its case is about, so a failing
    // row points to one parameter.
    BatteriesWidgetIntent pins, capital, unknown, threeThenAutomatic, twice, mono, styled;
    pins.selection = DeviceSelectionEntity{QStringLiteral("menuBarPins")};
    capital.selection = DeviceSelectionEntity{QStringLiteral("Custom")};
    unknown.selection = DeviceSelectionEntity{QStringLiteral("everything")};
    threeThenAutomatic.selection = DeviceSelectionEntity{QStringLiteral("automatic")};
    // The devices are copied whatever the selection is. They have no part in an automatic
    // selection, but dropping them here would lose the user's list from the configuration.
    threeThenAutomatic.devices =
        entities({QStringLiteral("dev:3"), QStringLiteral("dev:1"), QStringLiteral("mac:this")});
    twice.selection = DeviceSelectionEntity{QStringLiteral("custom")};
    twice.devices = entities({QStringLiteral("dev:1"), QStringLiteral("dev:1")});
    mono.appearance = WidgetAppearanceOption::monochrome;
    styled.style = widgetmodel::WidgetLayoutStyle::list;
    styled.showNames = false;
    styled.includeMac = false;
    // The selection stays automatic; just the three copied fields are changed, to values that
    // differ from the defaults.
    widgetmodel::WidgetBatteriesConfig styledConfig = batteries(S::automatic);
    styledConfig.style = widgetmodel::WidgetLayoutStyle::list;
    styledConfig.showNames = false;
    styledConfig.includeMac = false;

    const BatteriesCase cases[] = {
        {"every parameter at its default", {}, widgetmodel::WidgetBatteriesConfig::defaults()},
        {"the pins' selection", pins, batteries(S::menuBarPins)},
        {"a capitalised id is no selection", capital, batteries(S::automatic)},
        {"an unknown id is automatic", unknown, batteries(S::automatic)},
        {"keys kept, in order, while automatic", threeThenAutomatic,
         batteries(S::automatic, {QStringLiteral("dev:3"), QStringLiteral("dev:1"), QStringLiteral("mac:this")})},
        {"a device chosen twice gives its key twice", twice,
         batteries(S::custom, {QStringLiteral("dev:1"), QStringLiteral("dev:1")})},
        {"monochrome appearance", mono, batteries(S::automatic, {}, true)},
        {"style, names and Mac copied", styled, styledConfig},
    };
    for (const BatteriesCase& c : cases)
        EXPECT_EQ(c.intent.config(), c.expected) << c.name;
}

TEST(WidgetIntentsTest, MacAndDeviceIntentsConvertTheirDefaultsAndAppearance)
{
    // The last two flags cover segmentedBar and the monochrome appearance. Both are false here and
    // true further down, where the intent sets them, while the two flags before them keep their
    // default of true.
    EXPECT_EQ(MacBatteryWidgetIntent{}.config(),
              (widgetmodel::WidgetMacConfig{widgetmodel::WidgetMacGaugeStyle::bar, true, true, false, false}));
    MacBatteryWidgetIntent mac;
    mac.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
    mac.segmentedBar = true;
    mac.appearance = WidgetAppearanceOption::monochrome;
    EXPECT_EQ(mac.config(),
              (widgetmodel::WidgetMacConfig{widgetmodel::WidgetMacGaugeStyle::ring, true, true, true, true}));

    // With no device chosen the key is std::nullopt, which differs from the key of a device that
    // has gone.
    EXPECT_EQ(DeviceWidgetIntent{}.config(), (widgetmodel::WidgetDeviceConfig{std::nullopt, true, false}));
    DeviceWidgetIntent device;
    // A placeholder for a forgotten device still passes on its id, so the configuration keeps
    // pointing at the same device.
    device.device = DeviceEntity{QStringLiteral("gone"), QStringLiteral("Forgotten device"), {}, {}};
    device.appearance = WidgetAppearanceOption::monochrome;
    EXPECT_EQ(device.config(), (widgetmodel::WidgetDeviceConfig{QStringLiteral("gone"), true, true}));
}

TEST(WidgetIntentsTest, LegacyIntentsIgnoreAStoredAppearance)
{
    // The same values go to the modern and the legacy intents. The legacy gauge must still come
    // out as ring, which shows that those intents do read the values and pass over the appearance
    // alone.
    const widgetmodel::IntentValues values{{QStringLiteral("appearance"), QStringLiteral("monochrome")},
                                           {QStringLiteral("gauge"), QStringLiteral("ring")}};
    EXPECT_TRUE(MacBatteryWidgetIntent::fromValues(values).config().monochrome);
    EXPECT_FALSE(MacBatteryWidgetIntentLegacy::fromValues(values).config().monochrome);
    EXPECT_EQ(MacBatteryWidgetIntentLegacy::fromValues(values).config().gauge, widgetmodel::WidgetMacGaugeStyle::ring);
    EXPECT_FALSE(BatteriesWidgetIntentLegacy::fromValues(values).config().monochrome);
    EXPECT_FALSE(DeviceWidgetIntentLegacy::fromValues(values).config().monochrome);
}

TEST(WidgetIntentsTest, AppearanceIsBuiltOnlyFromItsExactRawValues)
{
    // Matching is exact: a capital letter or another spelling gives std::nullopt and no nearest
    // match.
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetAppearanceOption>(u"color"), WidgetAppearanceOption::color);
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetAppearanceOption>(u"monochrome"), WidgetAppearanceOption::monochrome);
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetAppearanceOption>(u"Monochrome"), std::nullopt);
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetAppearanceOption>(u"colour"), std::nullopt);
}

TEST(WidgetIntentsTest, SummaryListsCustomDevicesOnlyWhileTheSelectionIsCustom)
{
    // The second argument tells whether the appearance parameter exists; passing false, as at the
    // end of this test, removes it from the list and leaves the rest in order.
    const auto custom = batteriesParameterSummary(DeviceSelectionEntity{QStringLiteral("custom")}, true);
    EXPECT_EQ(custom.first, QStringLiteral("Show Custom"));
    EXPECT_EQ(custom.second, (QStringList{"devices", "style", "showNames", "includeMac", "appearance"}));
    // No selection at all is treated like the ones that are not custom, so the devices parameter
    // is left out there too.
    for (const auto& selection :
         {std::optional<DeviceSelectionEntity>(), std::optional(DeviceSelectionEntity{QStringLiteral("automatic")}),
          std::optional(DeviceSelectionEntity{QStringLiteral("menuBarPins")})}) {
        const auto other = batteriesParameterSummary(selection, true);
        EXPECT_TRUE(other.first.startsWith(QStringLiteral("Show ")));
        EXPECT_EQ(other.second, (QStringList{"style", "showNames", "includeMac", "appearance"}));
    }
    EXPECT_EQ(batteriesParameterSummary(DeviceSelectionEntity{QStringLiteral("custom")}, false).second,
              (QStringList{"devices", "style", "showNames", "includeMac"}));
}

// The host's stored values become a fresh intent: Booleans and cases that fit, entity ids resolved anew.
TEST(WidgetIntentsTest, StoredValuesAreResolvedAndBadOnesDropped)
{
    // Both queries are passed to the schema by address, so they are declared first and live until
    // the test ends.
    DeviceEntityQuery devices(loaderOf(std::nullopt));
    DeviceSelectionQuery selections(loaderOf(std::nullopt));
    const widgetmodel::IntentSchema schema = batteriesIntentSchema(true, &selections, &devices);
    QJsonObject stored;
    stored["selection"] = "custom";
    stored["devices"] = QJsonArray::fromStringList({"dev:1", "mac:this"});
    // "Rings" fits no layout style, and "yes" below is a string where a Boolean is expected.
    // Neither is converted to something close.
    stored["style"] = "Rings";
    stored["showNames"] = "yes";
    stored["includeMac"] = false;
    stored["unknown"] = 1;
    QStringList dropped;
    const auto values = widgetmodel::intentValuesFromJson(schema, stored, QLocale::c(), &dropped);
    // The names come in alphabetical order and not in the order of the assignments above, as
    // QJsonObject keeps its keys sorted.
    EXPECT_EQ(dropped, (QStringList{"showNames", "style", "unknown"}));
    const widgetmodel::WidgetBatteriesConfig config = BatteriesWidgetIntent::fromValues(values).config();
    EXPECT_EQ(config.selection, widgetmodel::WidgetDeviceSelection::custom);
    // No snapshot: both devices come back as forgotten ones under their ids.
    EXPECT_EQ(config.customKeys, (QStringList{"dev:1", "mac:this"}));
    // A dropped value leaves the parameter at its default: style is automatic and showNames is
    // true. The false for includeMac is a proper Boolean and survives.
    EXPECT_EQ(config.style, widgetmodel::WidgetLayoutStyle::automatic);
    EXPECT_TRUE(config.showNames);
    EXPECT_FALSE(config.includeMac);
}

TEST(WidgetBundleTest, TheSystemVersionChoosesTheBundle)
{
    struct Case {
        platform::OperatingSystemVersion os;
        const char* bundle;
        bool appearance;
    };
    // The major version alone draws the line: 25.9.9 still gets the legacy bundle and 26.0.0
    // already the modern one.
    const Case cases[] = {{{15, 5, 0}, "AmbrelLegacyWidgets", false},
                          {{25, 9, 9}, "AmbrelLegacyWidgets", false},
                          {{26, 0, 0}, "AmbrelModernWidgets", true},
                          {{27, 1, 0}, "AmbrelModernWidgets", true}};
    for (const Case& c : cases) {
        WidgetBundleInputs inputs;
        inputs.os = c.os;
        // The clock is the only service supplied, which is enough to build a bundle and ask its
        // widgets for their descriptions.
        inputs.services.now = [] { return kNow; };
        const auto bundle = makeWidgetBundle(std::move(inputs));
        EXPECT_EQ(bundle->name(), QString::fromLatin1(c.bundle)) << c.os.major;
        const auto widgets = bundle->widgets();
        // Ends the test here if the count is wrong, because the lines below index the three
        // widgets directly.
        ASSERT_EQ(widgets.size(), 3u);
        EXPECT_EQ(widgets[0]->kind(), QString::fromLatin1(kBatteriesWidgetKind));
        EXPECT_EQ(widgets[1]->kind(), QString::fromLatin1(kMacBatteryWidgetKind));
        EXPECT_EQ(widgets[2]->kind(), QString::fromLatin1(kDeviceWidgetKind));
        EXPECT_EQ(widgets[0]->supportedFamilies().size(), 4u);
        EXPECT_EQ(widgets[1]->supportedFamilies(),
                  (std::vector{widgetmodel::WidgetFamily::systemSmall, widgetmodel::WidgetFamily::systemMedium}));
        EXPECT_EQ(widgets[2]->supportedFamilies(), std::vector{widgetmodel::WidgetFamily::systemSmall});
        // A null pointer means that the intent has no such parameter. All three widgets must agree
        // with the bundle, so one that offers appearance on a legacy system is caught.
        for (const auto* w : widgets)
            EXPECT_EQ(w->intent().parameter(QStringLiteral("appearance")) != nullptr, c.appearance)
                << w->kind().toStdString();
    }
}

} // namespace
