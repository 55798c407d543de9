#pragma once

#include "charging/ChargingHarness.h"
#include "charging/LowPowerModeController.h"
#include "charging/PrivilegedPmset.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeEnergySamplerService.h"
#include "fakes/FakePrivilegedRunner.h"
#include "foundation/DisplayBrightness.h"
#include "foundation/LocalizationManager.h"
#include "platform/BackgroundWork.h"
#include "platform/HapticFeedback.h"
#include "support/DeviceServiceFixture.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/ColorScheme.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <memory>

// A dropdown environment over real battery and charging services on the fake Mac (ChargingHarness, started with
// the helper running), a real Low Power Mode controller over a fake privileged runner, the device and energy
// services of a machine without sources, English tables, no haptics and the manual scheduler. Every action records
// its name in `actions` and does nothing else; a test replaces the ones it needs.
//
// The localization manager is not installed process-wide, so localized() answers the English keys.
class DropdownTestEnvironment {
public:
    explicit DropdownTestEnvironment(BatteryState state = {}) : started_(start(h, state)) {}

    // Runs every pending read, reply and posted task, including the controller's privileged runs.
    void settle()
    {
        // The harness drains the main thread, which may queue a run for pmset: drain pmset's queue after it too.
        do {
            work.waitUntilIdle();
            pmset.queue().sync([] {});
            h.settle();
            pmset.queue().sync([] {});
        } while (h.mac.scheduler.runPending() > 0);
    }

    ChargingHarness h;

private:
    // The services exist only once the harness has started; every member below needs them.
    static bool start(ChargingHarness& harness, BatteryState state)
    {
        harness.start(state);
        return true;
    }
    bool started_;

public:
    FakeDisplays displays;
    foundation::DisplayBrightness brightness{displays, *h.mac.logger};
    platform::BackgroundWork work{h.mac.scheduler}; // after what its brightness calls use
    FakePrivilegedRunner runner;
    charging::PrivilegedPmset pmset{runner};
    charging::LowPowerModeController lowPowerMode{charging::LowPowerModeController::Dependencies{
        *h.service, pmset, brightness, *h.mac.defaults, h.mac.scheduler, work, *h.mac.logger}};
    DeviceServiceFixture devices{*h.mac.defaults, h.mac.scheduler, *h.mac.logger};
    devices::BluetoothDeviceService& bluetooth = devices.service;
    FakeEnergySamplerService energy;
    foundation::LocalizationManager localization{*h.mac.defaults, *h.mac.logger,
                                                 [] { return QStringList{QStringLiteral("en")}; }};
    whatsnew::TranslationFeedbackManager translationFeedback{localization, *h.mac.defaults, h.mac.scheduler};
    platform::NoHapticFeedback haptics;
    // The names of the actions called, in order.
    QStringList actions;

    dropdown::DropdownEnvironment env{
        *h.battery,      *h.service,      lowPowerMode,    bluetooth, energy,        translationFeedback, localization,
        *h.mac.defaults, h.notifications, h.mac.scheduler, haptics,   *h.mac.logger, recordingActions()};

    // Saves a grab of `widget` at device pixel ratio 2 under AMBREL_TEST_OUTPUT_DIR, on the window colour of its
    // appearance so that translucent materials read as on screen.
    static bool saveScreenshot(QWidget& widget, const QString& name)
    {
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        return picture(widget).save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name);
    }
    // The widget drawn at twice its point size over its scheme's window colour.
    static QImage picture(QWidget& widget)
    {
        QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(kit::paletteFor(kit::colorSchemeOf(&widget)).window().color());
        widget.render(&image);
        return image;
    }

private:
    dropdown::DropdownActions recordingActions()
    {
        dropdown::DropdownActions a;
        a.closeKeyWindow = [this] { actions << QStringLiteral("closeKeyWindow"); };
        a.openSettingsWindow = [this] { actions << QStringLiteral("openSettingsWindow"); };
        a.openURL = [this](const QUrl& url) { actions << QStringLiteral("openURL ") + url.toString(); };
        a.checkForUpdates = [this] { actions << QStringLiteral("checkForUpdates"); };
        a.confirmFeedbackMail = [this] { actions << QStringLiteral("confirmFeedbackMail"); };
        a.terminate = [this](const QString& reason) { actions << QStringLiteral("terminate ") + reason; };
        return a;
    }
};
