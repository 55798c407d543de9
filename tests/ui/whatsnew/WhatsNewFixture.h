#pragma once

#include "foundation/LogManager.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/whatsnew/WhatsNewHistory.h"
#include "ui/whatsnew/WhatsNewManager.h"

#include <memory>
#include <optional>

// A manager over the compiled table, a throw-away defaults domain and a running version the test sets.
struct WhatsNewFixture {
    WhatsNewFixture() { restart(); }

    // A fresh manager, as a new launch makes one.
    whatsnew::WhatsNewManager&
    restart(std::vector<whatsnew::WhatsNewVersion> history = whatsnew::whatsNewVersionHistory())
    {
        manager = std::make_unique<whatsnew::WhatsNewManager>(
            defaults, *log, [this] { return running; }, std::move(history));
        return *manager;
    }
    void setLastSeen(const QString& version) { whatsnew::WhatsNewManager::kLastSeenVersion.writeTo(defaults, version); }
    void setOnboardingDone(bool done)
    {
        foundation::onboardingsettings::kHasCompletedOnboarding.writeTo(defaults, done);
    }
    QStringList logLines() { return testing_support::loggedMessages(*log); }

    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    std::unique_ptr<foundation::LogManager> log = std::make_unique<foundation::LogManager>(
        testing_support::testLogEnvironment(home.paths().applicationSupport()));
    std::optional<QString> running = QStringLiteral("1.6.2");
    std::unique_ptr<whatsnew::WhatsNewManager> manager;
};

inline QStringList sectionVersions(const whatsnew::WhatsNewVersion& version)
{
    QStringList versions;
    for (const whatsnew::WhatsNewSection& section : version.extraSections)
        versions << section.version;
    return versions;
}

inline const whatsnew::WhatsNewVersion& entry(const whatsnew::WhatsNewManager& manager, const QString& version)
{
    for (const whatsnew::WhatsNewVersion& v : manager.versionHistory())
        if (v.version == version) return v;
    static const whatsnew::WhatsNewVersion none;
    ADD_FAILURE() << "no entry " << version.toStdString();
    return none;
}
