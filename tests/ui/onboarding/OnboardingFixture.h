#pragma once

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "fakes/FakeLoginItem.h"
#include "foundation/LocalizationManager.h"
#include "foundation/ProcessWide.h"
#include "platform/BackgroundWork.h"
#include "support/AnimationTestClock.h"
#include "ui/onboarding/OnboardingCompletion.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/alerts/AlertsPageFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

// Saves `widget` as drawn now into the test's screenshot folder, for a look by eye.
inline bool saveShot(QWidget& widget, const char* name)
{
    // The layouts asked for since the last change are carried out first, as the event loop would.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    return widget.grab().save(QDir(QStringLiteral(AMBREL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name)));
}

// What the onboarding works on, in a throw-away home: a real battery service over the fake Mac (on battery at 50 %),
// a real alert store and sound registry (AlertsPageFixture), a login item that records its calls, the background
// worker, a localization manager installed for localized(), and hooks that record the toast, the notice, standard
// output, the usage-data setter, the opened addresses and the completion, in `events`. Motion is off unless a test
// turns it on (clock.clock().setDurationFactor(1)).
class OnboardingFixture {
public:
    OnboardingFixture()
    {
        mac.setPowerSource(PowerSourceDescription::onBattery(50));
        battery = std::make_unique<battery::BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                            *mac.defaults, mac.scheduler, *mac.logger);
        settleBattery();
        alerts.makeServices();
        clock.clock().setDurationFactor(0);
    }

    AlertHarness& harness() { return alerts.harness; }
    platform::UserDefaults& defaults() { return *alerts.harness.defaults; }
    battery::AlertManager& store() { return *alerts.harness.manager; }

    void setPowerSource(const PowerSourceDescription& description)
    {
        mac.setPowerSource(description);
        mac.powerSources.emitChange();
        settleBattery();
    }
    void settleBattery()
    {
        do
            battery->readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }
    // Lets the login item's registration run and its answer arrive.
    void settleWork()
    {
        work.waitUntilIdle();
        harness().scheduler.runPending();
    }

    onboarding::OnboardingCompletionServices completionServices()
    {
        return onboarding::OnboardingCompletionServices{
            [this](bool on) { events << QStringLiteral("telemetry(%1)").arg(on ? "on" : "off"); },
            store(),
            defaults(),
            loginItem,
            work,
            platform::WorkOwner(loginItemOwner),
            *harness().registry,
            *alerts.player,
            *harness().logger,
            [this](const overlays::ToastContent& toast) {
                toasts.push_back(toast);
                events << QStringLiteral("toast");
            },
            [this](const QString& title, const QString& body) {
                notices << title + QStringLiteral(": ") + body;
                events << QStringLiteral("notice");
            },
            [this](const QString& line) {
                events << QStringLiteral("sound ") + alerts.played().join(QLatin1Char(','));
                events << QStringLiteral("stdout ") + line;
            }};
    }

    onboarding::OnboardingView::Services viewServices()
    {
        return onboarding::OnboardingView::Services{
            *battery,
            localization,
            nullptr,
            defaults(),
            harness().scheduler,
            *alerts.services,
            tutorial::TutorialEnvironment{harness().scheduler, *harness().logger, {15, 2, 0}, QString(), {}},
            profileUrl,
            [this](const QUrl& url) { opened << url; },
            completionServices()};
    }
    std::unique_ptr<onboarding::OnboardingView> makeView()
    {
        auto view = std::make_unique<onboarding::OnboardingView>(viewServices(),
                                                                 [this] { events << QStringLiteral("complete"); });
        view->resize(950, 630);
        return view;
    }

    FakeMac mac;
    AlertsPageFixture alerts;
    std::unique_ptr<battery::BatteryService> battery;
    foundation::LocalizationManager localization{*alerts.harness.defaults, *alerts.harness.logger,
                                                 [] { return QStringList{QStringLiteral("en-US")}; }};
    foundation::ProcessWide<foundation::LocalizationManager>::Installation installed =
        foundation::ProcessWide<foundation::LocalizationManager>::install(localization);
    AnimationTestClock clock{alerts.harness.scheduler};
    FakeLoginItem loginItem;
    platform::BackgroundWork work{alerts.harness.scheduler};
    std::shared_ptr<int> loginItemOwner = std::make_shared<int>(0);
    QString profileUrl = QStringLiteral("https://x.com/tarnwick");

    QStringList events;
    std::vector<overlays::ToastContent> toasts;
    QStringList notices;
    QList<QUrl> opened;
};
