#pragma once

#include "../dropdown/DropdownTestEnvironment.h"
#include "battery/AlertHarness.h"
#include "battery/SoundPlayer.h"
#include "fakes/FakeAudioPlayer.h"
#include "fakes/FakeMenuBarDevicePinsManager.h"
#include "support/LogLines.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperSection.h"
#include "ui/kit/ModernSlider.h"

#include <memory>
#include <vector>

// Drags `slider` to `value`, as a press at that point of its track does.
inline void slideTo(kit::ModernSlider& slider, double value)
{
    if (slider.width() < 100) slider.resize(100, slider.height());
    slider.deliverAt((value - slider.lower()) / (slider.upper() - slider.lower()) * slider.width());
}

// The developer tools over the dropdown's test environment (real battery, charging and device services on the fake
// Mac, the manual scheduler), a real alert store and sound registry (AlertHarness), a sound player whose players only
// record, fake pins, and actions that record every toast, device toast, scan and notification.
class DeveloperFixture : public DropdownTestEnvironment {
public:
    DeveloperFixture()
    {
        player = std::make_unique<battery::SoundPlayer>(
            FakeAudioPlayer::factory(audio),
            battery::SoundResources(alertHarness.home.file(QStringLiteral("Resources/Sounds"))),
            alertHarness.customSounds.get(), [](const QString&) {});
        alertHarness.makeManager();
        developer = std::make_unique<developer::DeveloperEnvironment>(developer::DeveloperEnvironment{
            env, *alertHarness.manager, *alertHarness.registry, *player, pins, nullptr, recording()});
    }

    developer::DeveloperSection& section()
    {
        if (!section_) section_ = std::make_unique<developer::DeveloperSection>(*developer);
        return *section_;
    }
    void closeSection() { section_.reset(); }
    developer::DeveloperTests& tests() { return section().tests(); }
    void setAlerts(std::vector<battery::BatteryAlert> alerts)
    {
        alertHarness.manager->setBatteryAlerts(std::move(alerts));
    }
    // The sounds the player was asked to play, in order ("play <file>").
    QStringList played() const { return audio->events.filter(QStringLiteral("play ")); }
    QStringList logLines() { return testing_support::loggedMessages(*h.mac.logger); }
    QStringList linesWith(const QString& part) { return logLines().filter(part); }

    AlertHarness alertHarness;
    std::shared_ptr<FakeAudioPlayer::Journal> audio = std::make_shared<FakeAudioPlayer::Journal>();
    std::unique_ptr<battery::SoundPlayer> player;
    FakeMenuBarDevicePinsManager pins;
    std::unique_ptr<developer::DeveloperEnvironment> developer;

    std::vector<overlays::ToastContent> toasts;
    struct DeviceToast {
        battery::BatteryAlert alert;
        devices::BluetoothDevice device;
        std::optional<std::int64_t> percent;
    };
    std::vector<DeviceToast> deviceToasts;
    QStringList scans;
    QStringList notifications;
    QStringList publications;
    // What happened, in order: "toast <level>", "device <name>", "sound <name>" (from the log), …
    QStringList events;

private:
    developer::DeveloperActions recording()
    {
        developer::DeveloperActions a;
        a.showToast = [this](const overlays::ToastContent& toast) {
            toasts.push_back(toast);
            events << QStringLiteral("toast %1").arg(toast.level);
        };
        a.showDeviceToast = [this](const battery::BatteryAlert& alert, const devices::BluetoothDevice& device,
                                   std::optional<std::int64_t> percent) {
            deviceToasts.push_back({alert, device, percent});
            events << QStringLiteral("device ") + device.name;
        };
        a.scanAndDismissBatteryAlert = [this](const QString& reason, bool detail) {
            scans << reason + (detail ? QStringLiteral(" detail") : QString());
        };
        a.postNotification = [this](const QString& id, const QString& title, const QString& body) {
            notifications << id + QStringLiteral(" | ") + title + QStringLiteral(" | ") + body;
        };
        a.forceWidgetPublish = [this](const QString& reason) { publications << reason; };
        return a;
    }
    std::unique_ptr<developer::DeveloperSection> section_;
};
