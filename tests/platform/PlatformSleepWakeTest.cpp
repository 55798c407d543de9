/*
 * Checks that Platform passes its backend's sleep and wake signals on to the notification centre,
 * one post for each signal, inside the emitting call and without running the scheduler.
 */
#include "platform/Platform.h"

#include "fakes/FakeSleepWake.h"
#include "platform/ManualScheduler.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(PlatformSleepWake, EachSignalOfTheBackendIsPostedOnTheCentreUnderNSWorkspacesName)
{
    testing_support::TempHome home;
    ManualScheduler scheduler;
    auto fake = std::make_unique<FakeSleepWake>();
    // Taken before the move: Platform owns the fake from then on, and this pointer is valid as
    // long as the platform lives.
    FakeSleepWake* sleepWake = fake.get();
    Platform::Backends backends;
    backends.sleepWake = std::move(fake);
    Platform platform(home.paths(), scheduler, std::move(backends));

    QStringList posted;
    const auto record = [&posted](const Notification& n) {
        // The observers accept any sender, so the handler itself checks that none is given.
        EXPECT_EQ(n.object, nullptr);
        posted << n.name;
    };
    const QString willSleep = QStringLiteral("NSWorkspaceWillSleepNotification");
    const QString didWake = QStringLiteral("NSWorkspaceDidWakeNotification");
    const auto sleepToken = platform.notificationCenter().addObserver(willSleep, nullptr, record);
    const auto wakeToken = platform.notificationCenter().addObserver(didWake, nullptr, record);

    sleepWake->emitWillSleep();
    sleepWake->emitDidWake();
    sleepWake->emitDidWake();
    EXPECT_EQ(posted, (QStringList{willSleep, didWake, didWake})) << "at once, within the signal";
    EXPECT_EQ(&platform.sleepWake(), sleepWake);
}

} // namespace
