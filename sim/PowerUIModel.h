#pragma once

#include "platform/NativeChargeLimitFramework.h"
#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

// How one framework method answers: as it should, with NO and no error, or with NO and an NSError.
struct PowerUICallOutcome {
    enum class Kind { ok, returnsNo, error };
    Kind kind = Kind::ok;
    std::int64_t code = 0; // error only
    QString message;       // error only

    friend bool operator==(const PowerUICallOutcome&, const PowerUICallOutcome&) = default;
};

// The switches of the simulated PowerUI framework. The defaults are a Mac without it (macOS 26 and earlier);
// a macOS 27 scenario sets present.
struct PowerUIConfig {
    bool present = false; // the library exists at its path
    bool loads = true;    // dlopen succeeds when present
    platform::NativeChargeLimitFramework::ClassLookup classLookup =
        platform::NativeChargeLimitFramework::ClassLookup::found;
    // Type encodings that differ from the real ones, by selector; an empty text stands for a method without one.
    std::map<QString, QString> encodings;
    // Methods the class lacks: instance selectors, or "alloc" for the class method.
    QStringList missingMethods;
    // Methods the class lists but has no implementation for.
    QStringList unimplementedMethods;
    platform::NativeChargeLimitFramework::ObjectResult::Kind allocResult =
        platform::NativeChargeLimitFramework::ObjectResult::Kind::object;
    platform::NativeChargeLimitFramework::ObjectResult::Kind initResult =
        platform::NativeChargeLimitFramework::ObjectResult::Kind::object;
    bool supported = true;                                                         // isMCLSupported
    platform::Value offeredLimits = platform::Value::array({80, 85, 90, 95, 100}); // any value, as returned
    // Per selector; absent means ok.
    std::map<QString, PowerUICallOutcome> outcomes;
};

// The charge limit as System Settings holds it.
struct PowerUIState {
    bool enabled = false;
    int limit = 80;      // percent
    bool lifted = false; // temporarily disabled until the next unplug
};

// The simulated PowerUI framework and the charge limit of macOS behind it. It answers the framework's calls
// (load, class, method table, the seven methods) and the user's edits in System Settings; the machine feeds
// heldLimit() to the battery physics. Not thread-safe (the machine's callers serialise).
class PowerUIModel final : public platform::NativeChargeLimitFramework {
public:
    // The objects +alloc and -initWithClientName: hand out.
    static constexpr ObjectRef kAllocatedObject = 1;
    static constexpr ObjectRef kClientObject = 2;

    PowerUIConfig& config() { return config_; }
    const PowerUIConfig& config() const { return config_; }
    PowerUIState& state() { return state_; }
    const PowerUIState& state() const { return state_; }

    // The limit macOS holds the battery at now: enabled, not lifted, on a Mac that supports it.
    std::optional<int> heldLimit() const;
    // A lifted limit comes back once the adapter is unplugged.
    void noteUnplugged() { state_.lifted = false; }

    // The user in System Settings → Battery. Limits outside 50…100 are refused.
    platform::Result<void, QString> userSetLimit(int percent);
    void userSwitchOff();
    void userSwitchOn();
    void userLift();

    // {"present", "supported", "enabled", "limit", "lifted", "heldLimit"}.
    QJsonObject status() const;

    // The switches behind "powerui.<field>" of the machine's settings: the fields, what each takes, a change
    // (the reason when the value does not fit, and nothing changed) and the current value.
    static const std::vector<std::pair<QString, QString>>& settingFields();
    std::optional<QString> applySetting(const QString& field, const QJsonValue& value);
    QJsonValue settingValue(const QString& field) const;

    // Interface: NativeChargeLimitFramework
    bool load(const QString& libraryPath) override;
    ClassLookup lookUpClass(const QString& className) override;
    std::optional<Method> instanceMethod(const QString& selector) override;
    bool hasClassMethod(const QString& selector) override;
    ObjectResult alloc() override;
    ObjectResult initWithClientName(ObjectRef allocated, const QString& clientName) override;
    bool hasImplementation(ObjectRef object, const QString& selector) override;
    bool isMCLSupported(ObjectRef object) override;
    platform::Value availableChargeLimits(ObjectRef object, std::optional<Error>& error) override;
    std::uint64_t isMCLCurrentlyEnabled(ObjectRef object, std::optional<Error>& error) override;
    std::uint8_t getMCLLimit(ObjectRef object, std::optional<Error>& error) override;
    bool setMCLLimit(ObjectRef object, std::uint8_t limit, std::optional<Error>& error) override;
    bool callReturningBool(ObjectRef object, const QString& selector, std::optional<Error>& error) override;

private:
    // Loading is per process on a real Mac; here every process sees the library as the switches say.
    bool isLoaded() const { return config_.present && config_.loads; }
    std::optional<Method> method(const QString& selector) const;
    bool answers(ObjectRef object, const QString& selector) const;
    // False (with error set for an error outcome) unless the configured outcome is ok.
    bool succeeds(const QString& selector, std::optional<Error>& error) const;

    PowerUIConfig config_;
    PowerUIState state_;
};

} // namespace sim
