#include "widgets/model/WidgetShared.h"

#include <gtest/gtest.h>

using namespace widgetmodel;

namespace {

using Action = WidgetShared::URLs::Action;

TEST(WidgetDeepLinkParsing, AcceptsExactlyTheFourWidgetActions)
{
    struct Case {
        const char* url;
        std::optional<Action> expected;
    };
    const Case cases[] = {
        {"ambrel://widget/open", Action::open},
        {"ambrel://widget/settings", Action::settings},
        {"ambrel://widget/devices", Action::devices},
        {"ambrel://widget/bluetooth", Action::bluetooth},
        {"ambrel://widget/devices/", Action::devices},
        {"ambrel://widget//settings//", Action::settings},
        {"ambrel://widget/open?from=widget", Action::open},
        {"ambrel://widget/Devices", std::nullopt},
        {"ambrel://widget/devices/extra", std::nullopt},
        {"ambrel://widget/", std::nullopt},
        {"ambrel://widget", std::nullopt},
        {"ambrel://settings", std::nullopt},
        {"ambrel://devices/widget", std::nullopt},
        {"ambrel:widget/open", std::nullopt},
        {"https://widget/open", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetShared::URLs::parse(QUrl(QString::fromUtf8(c.url))), c.expected) << c.url;
    for (const Action action : {Action::open, Action::settings, Action::devices, Action::bluetooth})
        EXPECT_EQ(WidgetShared::URLs::parse(WidgetShared::URLs::url(action)), action);
}

// A path that must be decoded is a string of its own, made for the one call: the parser has to keep it
// alive while it reads it (AddressSanitizer reports the read of a released one).
TEST(WidgetDeepLinkParsing, ReadsAPercentEncodedPathAsDecoded)
{
    struct Case {
        const char* url;
        std::optional<Action> expected;
    };
    const Case cases[] = {
        {"ambrel://widget/dev%69ces", Action::devices},
        {"ambrel://widget/%62luetooth/", Action::bluetooth},
        {"ambrel://widget/open%20", std::nullopt},
        {"ambrel://widget/%C3%B6pen", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetShared::URLs::parse(QUrl(QString::fromUtf8(c.url))), c.expected) << c.url;
}

} // namespace

namespace {

TEST(WidgetLinksTest, TheFourConstantsAreExactlyTheirLinks)
{
    EXPECT_EQ(WidgetShared::URLs::open().toString(), QStringLiteral("ambrel://widget/open"));
    EXPECT_EQ(WidgetShared::URLs::settings().toString(), QStringLiteral("ambrel://widget/settings"));
    EXPECT_EQ(WidgetShared::URLs::devices().toString(), QStringLiteral("ambrel://widget/devices"));
    EXPECT_EQ(WidgetShared::URLs::bluetooth().toString(), QStringLiteral("ambrel://widget/bluetooth"));
    // Made once: every call hands out the one constant, never a link made anew, not even into the same place. A
    // copy shares the constant's data as long as nobody assigns the constant again.
    for (const auto constant : {&WidgetShared::URLs::open, &WidgetShared::URLs::settings, &WidgetShared::URLs::devices,
                                &WidgetShared::URLs::bluetooth}) {
        const QUrl kept = constant();
        EXPECT_EQ(&constant(), &constant()) << kept.toString().toStdString();
        EXPECT_EQ(const_cast<QUrl&>(constant()).data_ptr(), const_cast<QUrl&>(kept).data_ptr())
            << kept.toString().toStdString();
    }
    EXPECT_EQ(WidgetShared::URLs::parse(WidgetShared::URLs::bluetooth()), Action::bluetooth);
    // A host that is itself an action name is not a widget link.
    EXPECT_EQ(WidgetShared::URLs::parse(QUrl(QStringLiteral("ambrel://devices/devices"))), std::nullopt);
}

} // namespace
