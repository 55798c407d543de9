/*
 * Checks that the macOS build string is read through sysctl, and that its last character alone
 * decides whether it is a pre-release.
 */
#include "charging/OsBuildVersion.h"

#include "../fakes/FakeSystemInfo.h"

#include <gtest/gtest.h>

using namespace charging;

namespace {

TEST(OsBuildVersionTest, ReadsTheBuildWithoutItsTerminatingZeroOrAQuestionMarkWhenUnreadable)
{
    FakeSystemInfo system;
    system.setOsBuild("25A5279m");
    EXPECT_EQ(readOsBuildVersion(system), QStringLiteral("25A5279m"));
    system.removeSysctl("kern.osversion");
    EXPECT_EQ(readOsBuildVersion(system), QStringLiteral("?"));
    // The value exists but has no bytes, which must end like a missing one.
    system.setSysctlBytes("kern.osversion", QByteArray());
    EXPECT_EQ(readOsBuildVersion(system), QStringLiteral("?")) << "an empty value";
}

TEST(OsBuildVersionTest, OnlyATrailingLowercaseLetterMarksAPreRelease)
{
    // The empty string has no last character and must still give false; "?", the unreadable build,
    // counts as a release.
    const struct {
        const char* build;
        bool preRelease;
    } cases[] = {
        {"24C101", false}, {"25A5279m", true}, {"25A5279M", false}, {"?", false}, {"", false}, {"z", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPreReleaseBuild(QString::fromLatin1(c.build)), c.preRelease) << c.build;
}

} // namespace
