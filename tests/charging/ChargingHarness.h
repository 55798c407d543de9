#pragma once

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "charging/ChargingService.h"
#include "fakes/FakePowerAssertions.h"
#include "fakes/FakeServiceManagement.h"
#include "fakes/FakeXpcConnection.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/NativeChargeLimitFramework.h"
#include "platform/NotificationCenter.h"
#include "platform/UserNotificationCenter.h"

#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The helper's side of the XPC connection, as the tests script it: each method answers at once (on a posted task)
// with success, refuses with a message, fails with an XPC error, or stays silent until the test answers it.
class ScriptedHelper {
public:
    enum class Answer { succeed, refuse, fail, silent };
    struct Sent {
        helperproto::Method method;
        platform::Value::Array arguments;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    // A Mac whose helper reports CHTE, CHIE and ACLC usable: the inhibit-key mode.
    static QString inhibitKeyReport()
    {
        return QStringLiteral("CHTE  ok size=4 type=ui32  bytes=00000000\nCH0B  missing\nCH0C  missing\n"
                              "CHIE  ok size=1 type=hex_  bytes=00\nCH0J  missing\nCH0I  missing\nBCLM  missing\n"
                              "bfF0  missing\nbfD0  missing\nbfE0  missing\nACLC  ok size=1 type=ui8   bytes=04");
    }

    void set(helperproto::Method method, Answer answer, std::optional<QString> message = std::nullopt)
    {
        answers_[method] = {answer, std::move(message)};
    }

    helperproto::HelperInfo info{7, QStringLiteral("1.4.0")};
    QString probeReport = inhibitKeyReport();
    platform::XpcError error = platform::XpcError::connectionInterrupted;
    std::vector<Sent> sent;

    // The requests of one method, in order.
    std::vector<platform::Value::Array> argumentsOf(helperproto::Method method) const
    {
        std::vector<platform::Value::Array> out;
        for (const Sent& s : sent)
            if (s.method == method) out.push_back(s.arguments);
        return out;
    }
    // The charge-control writes only (no version check, no probe, no cable light: argumentsOf(writeLEDKey) has
    // those), readable in a failure message.
    static bool isChargeControlWrite(helperproto::Method method)
    {
        return method != helperproto::Method::helperInfo && method != helperproto::Method::probeSMCKeys &&
               method != helperproto::Method::writeLEDKey;
    }
    QStringList writes() const
    {
        QStringList out;
        for (const Sent& s : sent) {
            if (!isChargeControlWrite(s.method)) continue;
            QStringList args;
            for (const platform::Value& v : s.arguments)
                args << v.debugString();
            out << helperproto::methodName(s.method) + QLatin1Char('(') + args.join(QLatin1Char(',')) +
                       QLatin1Char(')');
        }
        return out;
    }
    QStringList takeWrites()
    {
        QStringList out = writes();
        std::erase_if(sent, [](const Sent& s) { return isChargeControlWrite(s.method); });
        return out;
    }

    FakeXpcConnection::Responder responder()
    {
        return [this](std::int32_t raw,
                      const platform::Value::Array& arguments) -> std::optional<FakeXpcConnection::Outcome> {
            const auto method = static_cast<helperproto::Method>(raw);
            sent.push_back({method, arguments});
            const auto found = answers_.find(method);
            const Scripted scripted = found == answers_.end() ? Scripted{} : found->second;
            switch (scripted.answer) {
            case Answer::silent:
                return std::nullopt;
            case Answer::fail:
                return FakeXpcConnection::Outcome::failure(error);
            case Answer::refuse:
                return FakeXpcConnection::Outcome::success(helperproto::statusReply(false, scripted.message));
            case Answer::succeed:
                break;
            }
            switch (method) {
            case helperproto::Method::helperInfo:
                return FakeXpcConnection::Outcome::success(helperproto::helperInfoReply(info));
            case helperproto::Method::probeSMCKeys:
                return FakeXpcConnection::Outcome::success({platform::Value(probeReport)});
            case helperproto::Method::setBatteryDischarge:
                return FakeXpcConnection::Outcome::success(
                    helperproto::statusReply(true, scripted.message.value_or(QStringLiteral("CHIE"))));
            default:
                return FakeXpcConnection::Outcome::success(helperproto::statusReply(true, scripted.message));
            }
        };
    }

private:
    struct Scripted {
        Answer answer = Answer::succeed;
        std::optional<QString> message;
    };
    std::map<helperproto::Method, Scripted> answers_;
};

// Records the system notifications the service adds.
class RecordingUserNotifications final : public platform::UserNotificationCenter {
public:
    std::vector<platform::UserNotificationRequest> requests;
    void add(const platform::UserNotificationRequest& request) override { requests.push_back(request); }
};

// What the battery service reads from the fake Mac.
struct BatteryState {
    std::int64_t percent = 80;
    bool onAC = true;
    double celsius = 30.0;
};

// A charging service over a real battery service on the fake Mac, the scripted helper behind fake XPC
// connections, fake service management and the manual scheduler. start() brings the helper up running with
// protocol 7 and the inhibit-key Mac, so the decision acts at once.
class ChargingHarness {
public:
    ChargingHarness()
    {
        connections.setResponder(helper.responder());
        services.setStatus(platform::DaemonStatus::enabled);
    }
    ~ChargingHarness()
    {
        service.reset();
        battery.reset();
    }

    // The service without start(): the state a launch has before the shell starts charge control.
    charging::ChargingService& make()
    {
        charging::ChargingService::Dependencies dependencies{*mac.defaults,
                                                             notifications,
                                                             mac.scheduler,
                                                             *mac.logger,
                                                             services,
                                                             mac.systemInfo,
                                                             userNotifications,
                                                             native(),
                                                             powerAssertions,
                                                             connections.factory(),
                                                             QStringLiteral("/Applications/Ambrel.app")};
        if (customize) customize(dependencies);
        service = std::make_unique<charging::ChargingService>(std::move(dependencies));
        return *service;
    }

    charging::ChargingService& start(BatteryState state = {})
    {
        setPowerSource(state);
        battery = std::make_unique<battery::BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                            *mac.defaults, mac.scheduler, *mac.logger);
        if (!service) make();
        settle();
        service->start(*battery);
        settle();
        return *service;
    }

    void setBattery(BatteryState state)
    {
        setPowerSource(state);
        mac.powerSources.emitChange();
        settle();
    }

    // Runs the battery's reads and every posted task until nothing is left.
    void settle()
    {
        do {
            if (battery) battery->readQueue().sync([] {});
            if (service) service->systemQueue().sync([] {});
        } while (mac.scheduler.runPending() > 0);
    }
    // Moves the clock one deadline at a time, settling at each.
    void advance(platform::Duration duration)
    {
        const platform::Duration until = mac.scheduler.elapsed() + duration;
        settle();
        for (auto next = mac.scheduler.nextDeadline(); next && *next <= until; next = mac.scheduler.nextDeadline()) {
            mac.scheduler.advance(*next - mac.scheduler.elapsed());
            settle();
        }
        mac.scheduler.advance(until - mac.scheduler.elapsed());
        settle();
    }

    // Answers the oldest pending call of method on any connection; false when none is pending.
    bool answer(helperproto::Method method, platform::Value::Array values)
    {
        const auto found = pendingCall(method);
        if (!found) return false;
        const bool done = found->first->reply(found->second, std::move(values));
        settle();
        return done;
    }
    bool fail(helperproto::Method method, platform::XpcError error)
    {
        const auto found = pendingCall(method);
        if (!found) return false;
        const bool done = found->first->fail(found->second, error);
        settle();
        return done;
    }

    // Lines logged by the charging service since the last call.
    QStringList newServiceLines()
    {
        QStringList out;
        for (const QString& line : mac.newLogLines())
            if (line.startsWith(QStringLiteral("ChargingService: "))) out << line;
        return out;
    }

    platform::NativeChargeLimitFramework& native() { return nativeFramework_ ? *nativeFramework_ : unsupported_; }
    void setNativeFramework(platform::NativeChargeLimitFramework& framework) { nativeFramework_ = &framework; }

    // Adjusts what make() hands the service (the bundle path, the event client, the URL opener, …).
    std::function<void(charging::ChargingService::Dependencies&)> customize;
    FakeMac mac;
    FakeServiceManagement services;
    FakePowerAssertions powerAssertions;
    RecordingUserNotifications userNotifications;
    platform::NotificationCenter notifications;
    ScriptedHelper helper;
    FakeXpcConnectionMaker connections{mac.scheduler};
    std::unique_ptr<battery::BatteryService> battery;
    std::unique_ptr<charging::ChargingService> service;

private:
    void setPowerSource(const BatteryState& state)
    {
        PowerSourceDescription description =
            state.onAC ? PowerSourceDescription::onAC(state.percent) : PowerSourceDescription::onBattery(state.percent);
        description.extra[QStringLiteral("Temperature")] = static_cast<long long>(std::llround(state.celsius * 100));
        mac.setPowerSource(description);
    }

    std::optional<std::pair<FakeXpcConnection*, std::size_t>> pendingCall(helperproto::Method method)
    {
        for (std::size_t c = 0; c < connections.count(); ++c) {
            FakeXpcConnection* connection = connections.at(c);
            if (!connection) continue;
            const auto& calls = connection->calls();
            for (std::size_t i = 0; i < calls.size(); ++i)
                if (!calls[i].answered && calls[i].method == static_cast<std::int32_t>(method))
                    return std::make_pair(connection, i);
        }
        return std::nullopt;
    }

    platform::UnsupportedNativeChargeLimitFramework unsupported_;
    platform::NativeChargeLimitFramework* nativeFramework_ = nullptr;
};
