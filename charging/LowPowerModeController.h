#pragma once

#include "charging/PrivilegedPmset.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace battery {
class BatteryService;
} // namespace battery
namespace foundation {
class DisplayBrightness;
class LogManager;
} // namespace foundation
namespace platform {
class BackgroundWork;
class UserDefaults;
} // namespace platform

namespace charging {

class ChargingService;

// What the helper offer window shows.
struct NudgePhase {
    enum class Kind { offer, installing, done, failed };
    Kind kind = Kind::offer;
    QString error; // failed only: the helper status's text

    static NudgePhase failed(QString error) { return {Kind::failed, std::move(error)}; }
    friend bool operator==(const NudgePhase&, const NudgePhase&) = default;
};

// Switches macOS Low Power Mode for the dropdown's toggle: through the privileged helper when it is ready (no
// questions asked), else, or when the helper fails, with pmset run as root after the password prompt. Around the
// switch it remembers the built-in display's brightness before turning Low Power Mode on and puts it back 1 s after
// this application turns it off (when the user asked for that), and after the first successful password switch
// without a helper it offers once, in a small window of its own, to install the helper.
//
// One per process, owned by the shell. Main thread only: the helper's reply, the privileged run's result, timers,
// the brightness reads and writes (made on the background worker, as they wait on the display services) and the
// helper's status reach it as tasks that do nothing once it is gone. Every log line goes through the
// logger without the flush flag.
class LowPowerModeController : public QObject {
    Q_OBJECT

public:
    // The offer window, which the user interface builds over this controller. The controller decides when it
    // opens and closes; the window tells closedByUser().
    class OfferWindow {
    public:
        virtual ~OfferWindow() = default;
        // A new window, centred on the screen under the mouse pointer, made key and brought to the front.
        virtual void show() = 0;
        virtual void close() = 0;
    };

    struct Dependencies {
        ChargingService& charging;
        PrivilegedPmset& pmset;
        foundation::DisplayBrightness& brightness;
        platform::UserDefaults& defaults; // the standard domain
        platform::Scheduler& scheduler;
        platform::BackgroundWork& work; // the brightness reads and writes
        foundation::LogManager& log;
        // Closes the dropdown windows the shell registered (never another panel of the application) and answers
        // how many it closed; empty: there is no dropdown to close.
        std::function<int()> closeDropdownWindows = {};
    };

    static constexpr platform::Duration kSecondBatteryRefresh{500};
    static constexpr platform::Duration kBrightnessRestoreDelay{1000};
    static constexpr platform::Duration kOfferAutoClose{2200};
    // Brightness differences below this (a fraction) count as equal.
    static constexpr float kBrightnessTolerance = 0.005f;

    // failed is true when the switch failed or was cancelled.
    using Completion = std::function<void(bool failed)>;

    explicit LowPowerModeController(Dependencies dependencies, QObject* parent = nullptr);
    ~LowPowerModeController() override;

    // The offer window's builder; null (the default) means this process shows no offer. Must outlive the
    // controller or be unset first.
    void setOfferWindow(OfferWindow* window) { offerWindow_ = window; }

    // The toggle: wanted state, the battery service to re-read afterwards (kept weakly), and the completion,
    // called once on the main thread.
    void setLowPowerMode(bool on, battery::BatteryService& battery, Completion completion);

    // The offer's install button: registers the helper through the charging service.
    void installHelperFromOffer();
    // The offer's Login Items button.
    void openLoginItemsSettings();
    void closeOfferWindow();
    // The user closed the offer window; the phase stays as it was.
    void offerWindowClosedByUser();

    const NudgePhase& nudgePhase() const { return nudgePhase_; }
    bool isOfferWindowOpen() const { return offerWindowOpen_; }
    // The remembered brightness (a fraction 0…1), set from a switch-on until it is restored or forgotten.
    std::optional<float> rememberedBrightness() const { return brightnessMemory_; }
    bool isTurningOffViaAmbrel() const { return turningOffViaAmbrel_; }

    // "?" without a value, else the fraction as a whole percentage rounded half away from zero, then "%".
    static QString brightnessPercentText(std::optional<float> fraction);

Q_SIGNALS:
    void nudgePhaseChanged(const NudgePhase& phase);

private:
    // What the result step needs of the switch it ends.
    struct Pending {
        bool on = false;
        std::optional<float> brightnessBefore;
        Completion completion;
    };
    using Step = std::function<void(bool failed)>;

    Step resultStep(std::shared_ptr<Pending> pending);
    void startSwitch(std::shared_ptr<Pending> pending);
    void handleHelperReply(bool on, bool success, const std::optional<QString>& message, Step result);
    void runPasswordPath(bool on, Step then);
    Step offerStep(Step result);
    void handleBrightnessAfterToggle(const Pending& pending, bool failed);
    void refreshBatteryAfterToggle();
    void restoreBrightness(float remembered);
    void showOfferWindow();
    void helperStateDidChange();
    void batteryLowPowerModeChanged(bool on);
    bool shouldOfferLowPowerHelper() const;
    void setNudgePhase(NudgePhase phase);
    void keep(platform::TimerHandle timer);
    platform::Task guarded(std::function<void()> task);
    void log(const QString& message);

    Dependencies deps_;
    OfferWindow* offerWindow_ = nullptr;
    NudgePhase nudgePhase_;
    QPointer<battery::BatteryService> battery_;
    QMetaObject::Connection batteryConnection_;
    bool offerWindowOpen_ = false;
    bool didOpenLoginItems_ = false;
    std::optional<float> brightnessMemory_;
    bool turningOffViaAmbrel_ = false;
    std::vector<platform::TimerHandle> timers_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace charging
