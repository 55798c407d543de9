/*
 * Plays the charge-limit framework from public fields that a test edits directly. The lookups
 * (library, class, methods, alloc, init, implementation) can each be made to fail on their own,
 * and the calls after them read or change one small state: enabled and limit. Calls are counted by
 * selector before their answer is worked out, so failed ones count as well. Nothing is locked, so
 * a test must not change fields while another thread is calling.
 */
#pragma once

#include "platform/NativeChargeLimitFramework.h"

#include <QtCore/QStringList>

#include <map>
#include <optional>

// A PowerUI framework for tests: a method table with the real encodings (each can be changed or removed), the
// answers of each call, and a count of the calls that reach a method's implementation.
class FakeNativeChargeLimitFramework final : public platform::NativeChargeLimitFramework {
public:
    // Two distinct handles, so that the object from alloc() can't pass for the initialised client:
    // hasImplementation() accepts kClient alone.
    static constexpr ObjectRef kAllocated = 7;
    static constexpr ObjectRef kClient = 8;

    // What a method call answers.
    struct Answer {
        bool result = true;
        std::optional<Error> error;
    };

    bool loads = true;
    ClassLookup classLookup = ClassLookup::found;
    // Two levels of absence: erasing a selector makes instanceMethod() answer nullopt, while a
    // selector mapped to nullopt gives a method that has no encoding. The table starts as a copy,
    // so edits stay within this object.
    std::map<QString, std::optional<QString>> methods = [] {
        std::map<QString, std::optional<QString>> table;
        for (const auto& [selector, encoding] : platform::NativeChargeLimitFramework::shippedMethodEncodings())
            table.emplace(selector, encoding);
        return table;
    }();
    bool hasAlloc = true;
    ObjectResult::Kind allocKind = ObjectResult::Kind::object;
    ObjectResult::Kind initKind = ObjectResult::Kind::object;
    // Selectors that instanceMethod() still finds but hasImplementation() denies.
    QStringList unimplemented;

    bool supported = true;
    platform::Value offeredLimits = platform::Value::array({80, 85, 90, 95, 100});
    std::optional<Error> limitsError;
    bool enabled = false;
    std::uint8_t limit = 80;
    // Reported by both isMCLCurrentlyEnabled() and getMCLLimit(), which still return their stored
    // values beside it.
    std::optional<Error> stateError;
    // By selector: setMCLLimit:error:, disableMCL:, temporarilyDisableMCL:.
    std::map<QString, Answer> answers;
    // A set-limit call that succeeds but leaves macOS at another limit.
    std::optional<std::uint8_t> limitKeptAfterSet;

    // Calls that reached an implementation, by selector; the last limit set.
    std::map<QString, int> calls;
    // The value last asked for, even when the call was refused; limit holds what is in force.
    std::optional<std::uint8_t> lastSetLimit;
    int callCount(const QString& selector) const
    {
        const auto it = calls.find(selector);
        return it == calls.end() ? 0 : it->second;
    }

    // Interface: NativeChargeLimitFramework
    bool load(const QString& path) override { return loads && path == QLatin1String(kLibraryPath); }
    ClassLookup lookUpClass(const QString& name) override
    {
        return name == QLatin1String(kClassName) ? classLookup : ClassLookup::absent;
    }
    std::optional<Method> instanceMethod(const QString& selector) override
    {
        const auto it = methods.find(selector);
        if (it == methods.end()) return std::nullopt;
        return Method{it->second};
    }
    bool hasClassMethod(const QString& selector) override { return hasAlloc && selector == QLatin1String("alloc"); }
    ObjectResult alloc() override { return {allocKind, allocKind == ObjectResult::Kind::object ? kAllocated : kNil}; }
    ObjectResult initWithClientName(ObjectRef allocated, const QString& name) override
    {
        // Recorded before the handle is checked, so a test sees the name even when init fails. A
        // handle other than kAllocated gets a default result, whatever initKind says.
        clientName = name;
        if (allocated != kAllocated) return {};
        return {initKind, initKind == ObjectResult::Kind::object ? kClient : kNil};
    }
    bool hasImplementation(ObjectRef object, const QString& selector) override
    {
        return object == kClient && methods.count(selector) && !unimplemented.contains(selector);
    }
    bool isMCLSupported(ObjectRef) override
    {
        ++calls[QStringLiteral("isMCLSupported")];
        return supported;
    }
    platform::Value availableChargeLimits(ObjectRef, std::optional<Error>& error) override
    {
        ++calls[QStringLiteral("availableChargeLimitsWithError:")];
        // Assigned on success too, which clears an error left in the caller's variable by an
        // earlier call.
        error = limitsError;
        return limitsError ? platform::Value() : offeredLimits;
    }
    std::uint64_t isMCLCurrentlyEnabled(ObjectRef, std::optional<Error>& error) override
    {
        ++calls[QStringLiteral("isMCLCurrentlyEnabled:")];
        error = stateError;
        return enabled ? 1 : 0;
    }
    std::uint8_t getMCLLimit(ObjectRef, std::optional<Error>& error) override
    {
        ++calls[QStringLiteral("getMCLLimitWithError:")];
        error = stateError;
        return limit;
    }
    bool setMCLLimit(ObjectRef, std::uint8_t value, std::optional<Error>& error) override
    {
        const QString selector = QStringLiteral("setMCLLimit:error:");
        ++calls[selector];
        lastSetLimit = value;
        const Answer answer = answerFor(selector);
        error = answer.error;
        // State changes only if the answer is true and carries no error; an answer of true with an
        // error leaves enabled and limit alone. For example, with limitKeptAfterSet at 85, setting
        // 90 succeeds and leaves lastSetLimit 90 and limit 85.
        if (answer.result && !answer.error) {
            enabled = true;
            limit = limitKeptAfterSet.value_or(value);
        }
        return answer.result;
    }
    // Serves every selector alike: a clean success turns enabled off and keeps limit, so the
    // permanent and the temporary disable differ here only in their counts and scripted answers.
    bool callReturningBool(ObjectRef, const QString& selector, std::optional<Error>& error) override
    {
        ++calls[selector];
        const Answer answer = answerFor(selector);
        error = answer.error;
        if (answer.result && !answer.error) enabled = false;
        return answer.result;
    }

    QString clientName;

private:
    // A selector without a scripted answer succeeds: the default Answer is true with no error.
    Answer answerFor(const QString& selector) const
    {
        const auto it = answers.find(selector);
        return it == answers.end() ? Answer{} : it->second;
    }
};
