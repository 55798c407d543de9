#pragma once

#include "battery/AlertHarness.h"
#include "fakes/FakeAudioPlayer.h"

#include "battery/SoundPlayer.h"
#include "ui/settings/alerts/AlertsPageServices.h"

#include <QtCore/QDir>

#include <deque>
#include <memory>
#include <vector>

// The Alerts page's services over a real alert store in a throw-away home (AlertHarness), a sound player whose
// players only record, and scripted dialogs: each modal alert is recorded and answered from `modalAnswers` (front
// first; -1 once they run out), each open panel is recorded and answered from `panelAnswers`, each toast is recorded.
// Call makeServices() once the store is set up as the test wants (it makes the manager when the test has not).
class AlertsPageFixture {
public:
    AlertsPageFixture()
    {
        player = std::make_unique<battery::SoundPlayer>(FakeAudioPlayer::factory(audio),
                                                        battery::SoundResources(soundResources()),
                                                        harness.customSounds.get(), [](const QString&) {});
    }

    alertspage::AlertsPageServices& makeServices()
    {
        if (!harness.manager) harness.makeManager();
        services = std::make_unique<alertspage::AlertsPageServices>(alertspage::AlertsPageServices{
            *harness.manager,
            nullptr,
            *harness.registry,
            *player,
            *harness.customSounds,
            harness.scheduler,
            *harness.defaults,
            harness.notifications,
            [this](const foundation::ModalAlert& alert) {
                modals.push_back(alert);
                if (modalAnswers.empty()) return -1;
                const int answer = modalAnswers.front();
                modalAnswers.pop_front();
                return answer;
            },
            [this](const kit::OpenPanelRequest& request, QWidget*, kit::OpenPanelCompletion completion) {
                panels.push_back(request);
                std::optional<QString> answer;
                if (!panelAnswers.empty()) {
                    answer = panelAnswers.front();
                    panelAnswers.pop_front();
                }
                completion(answer);
            },
            [this](const overlays::ToastContent& content) { toasts.push_back(content); },
            [this] { ++settingsWindowOpens; },
        });
        return *services;
    }

    // Where the harness put the empty built-in sound files.
    QString soundResources() const { return harness.home.file(QStringLiteral("Resources/Sounds")); }
    // A small file to import, named `name`, in the home.
    QString importable(const QString& name) const
    {
        const QString path = harness.home.file(QStringLiteral("Downloads/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("RIFF....WAVE");
        return path;
    }
    // The sounds the player was asked to play, in order ("play <file>").
    QStringList played() const { return audio->events.filter(QStringLiteral("play ")); }

    AlertHarness harness;
    std::shared_ptr<FakeAudioPlayer::Journal> audio = std::make_shared<FakeAudioPlayer::Journal>();
    std::unique_ptr<battery::SoundPlayer> player;
    std::unique_ptr<alertspage::AlertsPageServices> services;

    std::vector<foundation::ModalAlert> modals;
    std::deque<int> modalAnswers;
    std::vector<kit::OpenPanelRequest> panels;
    std::deque<std::optional<QString>> panelAnswers;
    std::vector<overlays::ToastContent> toasts;
    int settingsWindowOpens = 0;
};
