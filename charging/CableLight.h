#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation

namespace charging {

class HelperClient;

// The MagSafe light (SMC key ACLC, written only through the helper's writeLEDKey) as a status light: 1 while the app
// runs the Mac from its battery on AC, 2 at or above the limit, 4 below it or while paused for heat. A value is
// written when it changes, and 1 and 2 again every 15 s (the firmware takes the light back on its own). Three
// refused writes in a row mean this Mac has no light we can drive: writes stop until a capability probe says
// otherwise. Also the developer tools' probe of the light's keys, a raw write, and the restore of the value first
// seen.
//
// A plain class owned by the charging service; main thread only. Replies and timer ticks do nothing once it is gone.
// host, helper, scheduler and log must outlive it.
class CableLight {
public:
    static constexpr std::uint8_t kDischarging = 1;
    static constexpr std::uint8_t kAtLimit = 2;
    static constexpr std::uint8_t kCharging = 4;
    static constexpr platform::Duration kReassertInterval{15'000};
    static constexpr int kFailuresToGiveUp = 3;
    static constexpr const char* kKey = "ACLC";
    // The keys the developer tools' probe reads, in this order.
    static constexpr const char* kProbeKeys = "ACLC,ACEN,ACFP,ACIN,ACID,CHLC,ACGN,ACPW";

    // What the light follows, read when it decides.
    struct Facts {
        bool manageEnabled = false;
        bool cableLEDEnabled = false;
        bool supported = false;
        bool isDischargingByUs = false;
        bool isHeatPausedByUs = false;
        bool isCharging = false; // the battery service's: on AC
        std::optional<bool> lastAppliedDischarge;
        std::int64_t percent = 0;
        std::int64_t effectiveLimit = 100;
    };

    class Host {
    public:
        virtual ~Host() = default;
        // None when the battery service is gone.
        virtual std::optional<Facts> lightFacts() const = 0;
        // The published cableLEDSupported; false after the third refusal.
        virtual void setCableLEDSupported(bool supported) = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        // The published developer readouts, on each real change.
        virtual void lastLEDProbeResultDidChange(const QString& result) = 0;
        virtual void ledOriginalValuesDidChange(const std::map<QString, std::int64_t>& values) = 0;
    };

    CableLight(Host& host, HelperClient& helper, platform::Scheduler& scheduler, foundation::LogManager& log);
    CableLight(const CableLight&) = delete;
    CableLight& operator=(const CableLight&) = delete;

    // The value to show, or none when the app must not drive the light.
    static std::optional<std::uint8_t> valueFor(const Facts& facts, bool plugged);

    // One decision pass's update, with the pass's plugged state.
    void update(bool plugged);
    // The quit sequence has begun: the re-assertion stops. The service runs no decision pass after this, so the quit
    // value is the last thing written.
    void beginQuit();
    // At quit: when the light is driven, writes 2 at or above the limit and 4 below it and answers true (the caller
    // then pauses briefly so the write can go out); false when nothing was written.
    bool writeQuitValue();
    // A dropped helper connection: the next pass writes the light again.
    void forgetApplied() { lastApplied_.reset(); }

    std::optional<std::uint8_t> lastApplied() const { return lastApplied_; }
    bool isReasserting() const { return reassertTimer_.isActive(); }
    int consecutiveFailures() const { return consecutiveFailures_; }

    // Developer tools: read the light's keys, write one raw value (then read them again), and write back the ACLC value
    // the first probe saw. Their outcome shows in lastProbeResult().
    void probeKeys();
    void writeRawValue(const QString& key, std::int64_t value);
    void restoreOriginalValue();
    // The first value byte of each key the probe report lists with bytes ("KEY  ok size=N type=T  bytes=HEX…"):
    // two hexadecimal digits after "bytes="; a line without them gives nothing.
    static std::map<QString, std::int64_t> firstBytes(const QString& report);
    // The developer readouts: the last probe report (or why there is none), and each probed key's value as first seen.
    const QString& lastProbeResult() const { return lastProbeResult_; }
    const std::map<QString, std::int64_t>& originalValues() const { return originalValues_; }

private:
    // False when it could not be handed to the helper (no connection, or no light).
    bool write(std::uint8_t value);
    void writeSucceeded();
    void writeFailed(std::uint8_t value, const std::optional<QString>& message);
    void startReassertTimer();
    void reassert();
    void setProbeResult(const QString& result);
    void captureOriginals(const QString& report);
    // A task that runs only while the light exists.
    std::function<void()> guarded(std::function<void()> task);

    Host& host_;
    HelperClient& helper_;
    platform::Scheduler& scheduler_;
    foundation::LogManager& log_;
    std::optional<std::uint8_t> lastApplied_;
    platform::TimerHandle reassertTimer_;
    int consecutiveFailures_ = 0;
    QString lastProbeResult_;
    // The helper's refusal of the last raw write, shown with the probe report that follows it.
    QString refusalNote_;
    std::map<QString, std::int64_t> originalValues_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace charging
