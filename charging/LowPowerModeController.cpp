/*
 * Switches Low Power Mode through the helper when that is ready, and through a pmset run with a
 * password prompt when it is not or when it fails. A switch travels as a Pending record through
 * Step callbacks, whose bool means failed, to the brightness handling and the caller's completion.
 * Turning on remembers the built-in display's brightness and turning off puts it back after a
 * delay; turningOffViaAmbrel_ tells the app's own switch-off from one made elsewhere. A successful
 * password switch can also open the one-time helper offer, whose phase then follows the charging
 * service's signals.
 */
#include "charging/LowPowerModeController.h"

#include "charging/ChargingStateKeys.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/DisplayBrightness.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

using namespace foundation;
using namespace battery;

namespace charging {

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

// The built-in display's brightness; none without the display services or a built-in display, or when it cannot
// be read. Waits on the display services: on the worker only.
std::optional<float> readBuiltInBrightness(DisplayBrightness& brightness, std::optional<platform::DisplayId>* used)
{
    if (!brightness.loadDisplayServices()) return std::nullopt;
    const auto display = brightness.builtInDisplayID();
    // Handed out before the brightness is read, so that a caller can still set the display when
    // the reading fails.
    if (used) *used = display;
    if (!display) return std::nullopt;
    const auto value = brightness.brightness(*display);
    if (!value) return std::nullopt;
    return value.value();
}

// What putting a remembered brightness back found and did.
struct BrightnessRestore {
    std::optional<float> current;
    bool alreadyThere = false;
    bool restored = false;
};

} // namespace

LowPowerModeController::LowPowerModeController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    // The current pair at once, then every change of either, each in a task of its own.
    const auto follow = [this] { deps_.scheduler.post(guarded([this] { helperStateDidChange(); })); };
    connect(&deps_.charging, &ChargingService::helperStatusChanged, this, follow);
    connect(&deps_.charging, &ChargingService::helperProtocolVersionChanged, this, follow);
    follow();
}

LowPowerModeController::~LowPowerModeController()
{
    // Reset first, so that guarded work which comes up while the window closes finds the
    // controller gone.
    lifetime_.reset();
    if (offerWindowOpen_ && offerWindow_) offerWindow_->close();
}

QString LowPowerModeController::brightnessPercentText(std::optional<float> fraction)
{
    if (!fraction) return QStringLiteral("?");
    // std::round rounds half away from zero.
    return QString::number(static_cast<long long>(std::round(static_cast<double>(*fraction) * 100.0))) +
           QLatin1Char('%');
}

// --- switching ------------------------------------------------------------------------------------

void LowPowerModeController::setLowPowerMode(bool on, BatteryService& battery, Completion completion)
{
    if (battery_ != &battery) {
        disconnect(batteryConnection_);
        battery_ = &battery;
        batteryConnection_ = connect(&battery, &BatteryService::isLowPowerModeChanged, this,
                                     &LowPowerModeController::batteryLowPowerModeChanged);
    }
    auto pending = std::make_shared<Pending>();
    pending->on = on;
    pending->completion = std::move(completion);
    if (!on) {
        // Set before the switch starts, because the battery service may report the mode off before
        // the reply arrives, and that report would otherwise erase the remembered brightness.
        turningOffViaAmbrel_ = true;
    } else if (state::kLowPowerRestoreBrightness.readFrom(deps_.defaults)) {
        // The brightness before the switch, read first on the worker; the switch follows its answer. The pending
        // switch owns the read, so that a controller gone meanwhile still tells its caller.
        DisplayBrightness& brightness = deps_.brightness;
        deps_.work.run(
            pending, [&brightness] { return readBuiltInBrightness(brightness, nullptr); },
            [this, alive = std::weak_ptr<int>(lifetime_), pending](std::optional<float> before) {
                if (alive.expired()) {
                    // Here true means failed: the switch was never started.
                    if (pending->completion) pending->completion(true);
                    return;
                }
                pending->brightnessBefore = before;
                startSwitch(pending);
            });
        return;
    }
    startSwitch(std::move(pending));
}

void LowPowerModeController::startSwitch(std::shared_ptr<Pending> pending)
{
    const bool on = pending->on;
    Step result = resultStep(std::move(pending));
    if (deps_.charging.isHelperReady()) {
        deps_.charging.setLowPowerMode(on, [this, on, alive = std::weak_ptr<int>(lifetime_),
                                            result](bool success, std::optional<QString> message) {
            // Gone: the caller is still told.
            if (alive.expired()) {
                result(!success);
                return;
            }
            handleHelperReply(on, success, message, result);
        });
        return;
    }
    runPasswordPath(on, offerStep(std::move(result)));
}

// The last step of either route. The brightness handling comes before the completion, so the
// caller is told only after the memory has been stored or taken; with the controller gone, only
// the completion runs.
LowPowerModeController::Step LowPowerModeController::resultStep(std::shared_ptr<Pending> pending)
{
    return [this, alive = std::weak_ptr<int>(lifetime_), pending](bool failed) {
        if (!alive.expired()) handleBrightnessAfterToggle(*pending, failed);
        if (pending->completion) pending->completion(failed);
    };
}

// A failed helper is not yet a failed switch: the result step is handed on to the password path,
// which calls it with its own answer, so the caller hears one outcome.
void LowPowerModeController::handleHelperReply(bool on, bool success, const std::optional<QString>& message,
                                               Step result)
{
    if (success) {
        refreshBatteryAfterToggle();
        result(false);
        return;
    }
    log(QStringLiteral("LowPowerMode: helper path failed (%1) — falling back to password prompt")
            .arg(message.value_or(QStringLiteral("?"))));
    // No offer after a fallback: the helper is installed, only failing.
    runPasswordPath(on, std::move(result));
}

void LowPowerModeController::runPasswordPath(bool on, Step then)
{
    deps_.pmset.run(
        PrivilegedPmset::lowPowerModeArguments(on),
        [this, on, alive = std::weak_ptr<int>(lifetime_), then = std::move(then)](const PrivilegedPmsetResult& result) {
            // Off the pmset queue before anything else happens.
            const bool succeeded = static_cast<bool>(result);
            // The message is copied here because result is a reference that need not outlive this
            // callback, while the posted task runs later.
            const QString reason = succeeded ? QString() : result.error().message;
            deps_.scheduler.post([this, on, alive, then, succeeded, reason] {
                if (!alive.expired()) {
                    if (succeeded) {
                        log(QStringLiteral("Low Power Mode set to %1 (password path)").arg(onOff(on)));
                        refreshBatteryAfterToggle();
                    } else {
                        log(QStringLiteral("LowPowerMode: password path failed (%1)").arg(reason));
                    }
                }
                then(!succeeded);
            });
        });
}

// Wraps the result step and passes the outcome on unchanged. The shown flag is written before the
// window opens, so the offer is not made a second time even if the user ignores it.
LowPowerModeController::Step LowPowerModeController::offerStep(Step result)
{
    return [this, alive = std::weak_ptr<int>(lifetime_), result = std::move(result)](bool failed) {
        if (!alive.expired() && !failed && shouldOfferLowPowerHelper()) {
            state::kLowPowerHelperNudgeShown.writeTo(deps_.defaults, true);
            log(QStringLiteral("LowPowerMode: password toggle succeeded with no helper installed — showing the "
                               "one-time install offer"));
            showOfferWindow();
        }
        result(failed);
    };
}

// Asked after the switch has succeeded, so it goes by the helper's state at that moment. A helper
// that waits for approval or is in error brings no offer.
bool LowPowerModeController::shouldOfferLowPowerHelper() const
{
    return deps_.charging.helperStatus().kind == ChargingHelperStatus::Kind::notRegistered &&
           !state::kLowPowerHelperNudgeShown.readFrom(deps_.defaults);
}

void LowPowerModeController::refreshBatteryAfterToggle()
{
    if (!battery_) return;
    battery_->refresh();
    // The later refresh goes to the battery service that is current when the timer fires, which
    // another switch may have replaced by then.
    keep(deps_.scheduler.schedule(kSecondBatteryRefresh, guarded([this] {
                                      if (battery_) battery_->refresh();
                                  })));
}

// --- the brightness memory -------------------------------------------------------------------------

void LowPowerModeController::handleBrightnessAfterToggle(const Pending& pending, bool failed)
{
    // A failed switch keeps the memory, so a later switch-off can still restore from it.
    if (failed) {
        turningOffViaAmbrel_ = false;
        return;
    }
    if (pending.on) {
        // Overwrites the memory even with nothing: if the restore setting was off or the reading
        // failed, an older brightness must not come back at the next switch-off.
        brightnessMemory_ = pending.brightnessBefore;
        if (brightnessMemory_)
            log(QStringLiteral("LowPowerMode: brightness remembered ") + brightnessPercentText(brightnessMemory_));
        return;
    }
    if (!brightnessMemory_) {
        turningOffViaAmbrel_ = false;
        return;
    }
    // Taken out of the memory, so one remembered value leads to at most one restore; if the
    // setting has been turned off in the meantime, the value is dropped.
    const float remembered = *std::exchange(brightnessMemory_, std::nullopt);
    if (!state::kLowPowerRestoreBrightness.readFrom(deps_.defaults)) {
        turningOffViaAmbrel_ = false;
        return;
    }
    // turningOffViaAmbrel_ stays set until the restore has run.
    keep(deps_.scheduler.schedule(kBrightnessRestoreDelay,
                                  guarded([this, remembered] { restoreBrightness(remembered); })));
}

void LowPowerModeController::restoreBrightness(float remembered)
{
    DisplayBrightness& brightness = deps_.brightness;
    deps_.work.run(
        lifetime_,
        [&brightness, remembered] {
            BrightnessRestore restore;
            std::optional<platform::DisplayId> display;
            restore.current = readBuiltInBrightness(brightness, &display);
            // A failed reading does not count as already there, so the value is still set if a
            // display was found. With 0.8 remembered the log then reads "? → 80%", with FAILED
            // added if setting it did not succeed.
            restore.alreadyThere = restore.current && std::fabs(*restore.current - remembered) < kBrightnessTolerance;
            if (!restore.alreadyThere)
                restore.restored =
                    display &&
                    static_cast<bool>(brightness.setBrightness(*display, std::clamp(remembered, 0.0f, 1.0f)));
            return restore;
        },
        [this, remembered](const BrightnessRestore& restore) {
            const QString rememberedText = brightnessPercentText(remembered);
            if (restore.alreadyThere)
                log(QStringLiteral("LowPowerMode: brightness already at %1, nothing to restore").arg(rememberedText));
            else
                log(QStringLiteral("LowPowerMode: brightness restored %1 → %2%3")
                        .arg(brightnessPercentText(restore.current), rememberedText,
                             restore.restored ? QString() : QStringLiteral(" FAILED")));
            turningOffViaAmbrel_ = false;
        });
}

// The test runs in the posted task, so it sees the flag and the memory as they are then. A change
// to on leaves the memory alone, so turning the mode on elsewhere remembers nothing.
void LowPowerModeController::batteryLowPowerModeChanged(bool on)
{
    // Brightness is restored only after a switch-off this application made.
    deps_.scheduler.post(guarded([this, on] {
        if (brightnessMemory_ && !turningOffViaAmbrel_ && !on) {
            brightnessMemory_.reset();
            log(QStringLiteral("LowPowerMode: turned off outside Ambrel, forgetting remembered brightness"));
        }
    }));
}

// --- the helper offer ------------------------------------------------------------------------------

void LowPowerModeController::showOfferWindow()
{
    setNudgePhase({});
    didOpenLoginItems_ = false;
    closeOfferWindow();
    if (deps_.closeDropdownWindows) {
        if (const int closed = deps_.closeDropdownWindows(); closed > 0)
            log(QStringLiteral("LowPowerMode: closed menu bar dropdown (%1 MenuBarExtra window(s))").arg(closed));
    }
    // Without a window offerWindowOpen_ stays false, so helperStateDidChange() returns at once.
    if (!offerWindow_) return;
    offerWindowOpen_ = true;
    offerWindow_->show();
}

void LowPowerModeController::closeOfferWindow()
{
    // The flag is cleared before close(), so a call that comes back here during the close does
    // nothing.
    if (!std::exchange(offerWindowOpen_, false)) return;
    if (offerWindow_) offerWindow_->close();
}

void LowPowerModeController::offerWindowClosedByUser()
{
    offerWindowOpen_ = false;
}

void LowPowerModeController::installHelperFromOffer()
{
    // The phase has to leave the offer before registration starts, because helperStateDidChange()
    // ignores changes in that phase. Resetting the flag below lets each attempt open the login
    // items settings once.
    setNudgePhase({NudgePhase::Kind::installing, {}});
    didOpenLoginItems_ = false;
    state::kLowPowerHelperOptIn.writeTo(deps_.defaults, true);
    log(QStringLiteral("LowPowerMode: user chose to install the helper from the Low Power Mode offer"));
    deps_.charging.registerHelper();
}

void LowPowerModeController::openLoginItemsSettings()
{
    deps_.charging.openLoginItemsSettings();
}

// Moves the offer along after an install was chosen. A failed phase is not among the early
// returns, so a helper that becomes ready later still turns it into done. The status running
// without isHelperReady() changes nothing, and the phase waits for the next signal.
void LowPowerModeController::helperStateDidChange()
{
    if (!offerWindowOpen_) return;
    if (nudgePhase_.kind == NudgePhase::Kind::offer || nudgePhase_.kind == NudgePhase::Kind::done) return;
    if (deps_.charging.isHelperReady()) {
        setNudgePhase({NudgePhase::Kind::done, {}});
        log(QStringLiteral("LowPowerMode: helper ready — future toggles skip the password"));
        // The phase is tested again when the timer fires, because the window may have been opened
        // afresh for another offer during the delay.
        keep(deps_.scheduler.schedule(kOfferAutoClose, guarded([this] {
                                          if (nudgePhase_.kind == NudgePhase::Kind::done) closeOfferWindow();
                                      })));
        return;
    }
    const ChargingHelperStatus status = deps_.charging.helperStatus();
    switch (status.kind) {
    case ChargingHelperStatus::Kind::requiresApproval:
        // Status and protocol version changes can each bring this case up again; the flag keeps
        // the settings from opening more than once per attempt.
        if (!std::exchange(didOpenLoginItems_, true)) deps_.charging.openLoginItemsSettings();
        break;
    case ChargingHelperStatus::Kind::error:
        setNudgePhase(NudgePhase::failed(status.message));
        break;
    case ChargingHelperStatus::Kind::notRegistered:
    case ChargingHelperStatus::Kind::running:
        break;
    }
}

void LowPowerModeController::setNudgePhase(NudgePhase phase)
{
    // Listeners hear of real changes only. The new phase is stored before the signal, so a slot
    // that reads it back sees the same value.
    if (nudgePhase_ == phase) return;
    nudgePhase_ = std::move(phase);
    Q_EMIT nudgePhaseChanged(nudgePhase_);
}

// --- plumbing --------------------------------------------------------------------------------------

void LowPowerModeController::keep(platform::TimerHandle timer)
{
    // Handles of finished timers are dropped at each addition, so the list does not grow with
    // every switch.
    std::erase_if(timers_, [](const platform::TimerHandle& t) { return !t.isActive(); });
    timers_.push_back(std::move(timer));
}

// Wraps a task so that it is dropped once lifetime_ is gone. The weak pointer does not keep the
// controller alive, so the test holds only if the task runs on the thread that destroys it.
platform::Task LowPowerModeController::guarded(std::function<void()> task)
{
    return [alive = std::weak_ptr<int>(lifetime_), task = std::move(task)] {
        if (!alive.expired()) task();
    };
}

void LowPowerModeController::log(const QString& message)
{
    deps_.log.log(message);
}

} // namespace charging
