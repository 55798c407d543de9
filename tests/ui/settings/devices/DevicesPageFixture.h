/*
 * Puts together what tests of the Devices page need and keeps what the page asks for in plain
 * lists. The constructor wires the services, showMocks() fills the device list, and makePage()
 * hands the page callbacks that write into the fixture. A test can then work the page and read
 * toasts, played(), openedURLs or mails. Those callbacks capture the fixture, so it has to outlive
 * each page it makes.
 */
#pragma once

#include "battery/AlertHarness.h"
#include "fakes/FakeAudioPlayer.h"
#include "fakes/FakeRegistry.h"

#include "battery/SoundPlayer.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "ui/settings/devices/DevicesSettingsView.h"

#include <QtCore/QSet>

#include <memory>
#include <vector>

// Pins that only remember which alias sets are pinned, as the real manager matches them.
class RememberingPinsManager final : public devices::MenuBarDevicePinsManager {
public:
    void update(const std::vector<devices::BluetoothDevice>&, bool) override {}
    // pins_ and segments_ are never filled, so both lists stay empty even after pin(); isPinned()
    // is the one to ask.
    const std::vector<devices::MenuBarDevicePin>& pins() const override { return pins_; }
    const std::vector<devices::MenuBarDeviceSegment>& segments() const override { return segments_; }
    std::int64_t ambrelIconIndex() const override { return kDefaultAmbrelIconIndex; }
    void setAmbrelIconIndex(std::int64_t) override {}
    // One shared alias is enough: a pin of {a, b} matches a device with {b, c}. A device without
    // aliases matches nothing.
    bool isPinned(const devices::BluetoothDevice& device) const override
    {
        return std::any_of(pinned_.begin(), pinned_.end(),
                           [&device](const QSet<QString>& ids) { return ids.intersects(device.aliasIDs); });
    }
    void pin(const devices::BluetoothDevice& device) override
    {
        // A device that already matches adds no entry and raises no signal.
        if (isPinned(device)) return;
        pinned_.push_back(device.aliasIDs);
        // The list sent along is empty, so the signal says that something changed but not what.
        Q_EMIT pinsChanged(pins_);
    }
    void unpin(const devices::BluetoothDevice& device) override
    {
        const auto it = std::find_if(pinned_.begin(), pinned_.end(),
                                     [&device](const QSet<QString>& ids) { return ids.intersects(device.aliasIDs); });
        if (it == pinned_.end()) return;
        pinned_.erase(it);
        Q_EMIT pinsChanged(pins_);
    }
    void removePin(const QString&) override {}
    void moveItem(const QString&, const QString&) override {}

private:
    std::vector<QSet<QString>> pinned_;
    std::vector<devices::MenuBarDevicePin> pins_;
    std::vector<devices::MenuBarDeviceSegment> segments_;
};

// The Devices page over a real alert store and device service in a throw-away home (AlertHarness), remembering pins,
// a sound player whose players only record, and recorded toasts, URLs and mails. The developer mock devices stand in
// for the Mac's accessories.
class DevicesPageFixture {
public:
    DevicesPageFixture()
    {
        // Comes first because makePage() later dereferences the manager made here.
        harness.makeManager();
        // The players made by the factory write to the journal the fixture holds, which is how
        // played() learns of them.
        player = std::make_unique<battery::SoundPlayer>(
            FakeAudioPlayer::factory(audio),
            battery::SoundResources(harness.home.file(QStringLiteral("Resources/Sounds"))), harness.customSounds.get(),
            [](const QString&) {});
        service = std::make_unique<devices::BluetoothDeviceService>(devices::BluetoothDeviceService::Dependencies{
            *harness.defaults,
            harness.notifications,
            devices::DeviceSourceContext{harness.scheduler, *harness.logger},
            {bluetooth, registry, classic}});
    }

    devicespage::DeviceAlertServices alertServices()
    {
        return devicespage::DeviceAlertServices{*harness.registry, *player,
                                                [this](const battery::BatteryAlert& alert,
                                                       const devices::BluetoothDevice& device,
                                                       std::optional<std::int64_t> percent) {
                                                    // Keeps the device's id and not the device, so the
                                                    // record doesn't depend on the service's list. The
                                                    // percentage may be absent.
                                                    toasts.push_back({alert, device.id, percent});
                                                }};
    }

    std::unique_ptr<devicespage::DevicesSettingsView> makePage()
    {
        // The callbacks read authorization and shimPresent when the page asks, so a test can
        // change either after making the page. The shim check answers at once, before the call
        // returns.
        auto page = std::make_unique<devicespage::DevicesSettingsView>(devicespage::DevicesSettingsView::Dependencies{
            *service, *harness.manager, pins, alertServices(), *harness.defaults, harness.notifications,
            harness.scheduler, *harness.logger, [this] { return authorization; },
            [this](const QObject*, std::function<void(bool)> done) { done(shimPresent); },
            [this](const QUrl& url) { openedURLs << url; },
            [this](const devicespage::DevicesSupportMail& mail) { mails.push_back(mail); }});
        page->resize(760, 1400);
        return page;
    }

    // Switches mock devices on, in the service's order (lowest level first).
    void showMocks(std::initializer_list<std::pair<const char*, int>> mocks)
    {
        // Settings go in one call at a time, so a page that already exists may see the states in
        // between.
        for (const auto& [id, percent] : mocks)
            service->setMockSetting(QString::fromLatin1(id),
                                    devices::BluetoothDeviceService::MockSetting{percent, false});
    }
    // The reference leads into the service's list, so look the device up again after changing the
    // mocks.
    const devices::BluetoothDevice& listed(const char* id) const
    {
        for (const devices::BluetoothDevice& device : service->devices())
            if (device.id == QLatin1String(id)) return device;
        // Static because the function returns a reference. An unknown id gives this blank device
        // and no failure, so a wrong id shows up as empty fields.
        static const devices::BluetoothDevice none;
        return none;
    }
    // filter() matches anywhere in an entry; the trailing space leaves out longer words that
    // merely begin with "play".
    QStringList played() const { return audio->events.filter(QStringLiteral("play ")); }

    struct Toast {
        battery::BatteryAlert alert;
        QString deviceID;
        std::optional<std::int64_t> percent;
    };

    AlertHarness harness;
    platform::UnsupportedBluetooth bluetooth;
    // Goes to the device service; alertServices() passes the harness's own registry instead.
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    std::shared_ptr<FakeAudioPlayer::Journal> audio = std::make_shared<FakeAudioPlayer::Journal>();
    std::unique_ptr<battery::SoundPlayer> player;
    // Declared after the harness and the Bluetooth objects it is built from, so it is destroyed
    // before them.
    std::unique_ptr<devices::BluetoothDeviceService> service;
    RememberingPinsManager pins;
    // Starts out granted, and the shim as present, so a test that is about neither needs no setup
    // for them.
    devices::BluetoothAuthorization authorization = devices::BluetoothAuthorization::allowedAlways;
    bool shimPresent = true;
    std::vector<Toast> toasts;
    QList<QUrl> openedURLs;
    std::vector<devicespage::DevicesSupportMail> mails;
};
