#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

// The charge limit that macOS offers in its battery settings, as the private PowerUI framework exposes it: a
// library loaded at run time, one class looked up by name, and that class's methods, each described by its
// Objective-C type encoding. The interface keeps that shape (load, look up, inspect the method table, then call)
// so that callers can refuse a method whose encoding is not the one they expect before they call it.
//
// The calls below stand for the methods' implementations called directly with the C types of the encodings
// "B16@0:8" (BOOL), "Q24@0:8^@16" (unsigned long long + NSError**), "C24@0:8^@16" (uint8_t + NSError**),
// "@24@0:8^@16" (NSArray<NSNumber*>* + NSError**) and "B28@0:8C16^@20" (uint8_t argument + NSError**). A caller
// calls a method only after checking that the class has it.
//
// Main thread only. Every call is synchronous; a backend that asks another process bounds its wait and answers
// as the framework would when it cannot reach it (no library, no object, an error out-parameter).
class NativeChargeLimitFramework {
public:
    static constexpr const char* kLibraryPath = "/System/Library/PrivateFrameworks/PowerUI.framework/PowerUI";
    static constexpr const char* kClassName = "PowerUISmartChargeClient";

    // An object of the framework: an opaque reference, kNil for nil. Owned by the backend and valid for its life.
    using ObjectRef = std::uint64_t;
    static constexpr ObjectRef kNil = 0;

    // The instance methods of the class as the shipped framework has them, selector → type encoding. The
    // stand-ins (the simulated Mac, the tests' fake) serve these unless told otherwise; callers keep their own
    // expectations, so a stand-in that drifts is refused like a changed framework.
    static const std::map<QString, QString>& shippedMethodEncodings()
    {
        static const std::map<QString, QString> encodings{
            {QStringLiteral("availableChargeLimitsWithError:"), QStringLiteral("@24@0:8^@16")},
            {QStringLiteral("disableMCL:"), QStringLiteral("B24@0:8^@16")},
            {QStringLiteral("getMCLLimitWithError:"), QStringLiteral("C24@0:8^@16")},
            {QStringLiteral("initWithClientName:"), QStringLiteral("@24@0:8@16")},
            {QStringLiteral("isMCLCurrentlyEnabled:"), QStringLiteral("Q24@0:8^@16")},
            {QStringLiteral("isMCLSupported"), QStringLiteral("B16@0:8")},
            {QStringLiteral("setMCLLimit:error:"), QStringLiteral("B28@0:8C16^@20")},
            {QStringLiteral("temporarilyDisableMCL:"), QStringLiteral("B24@0:8^@16")},
        };
        return encodings;
    }

    enum class ClassLookup {
        found,
        absent,
        notAnObjectClass, // the name resolves, but not to an Objective-C class
    };

    // One entry of the class's method table.
    struct Method {
        std::optional<QString> typeEncoding; // empty when the method carries none
    };

    // What an object-returning call gave back.
    struct ObjectResult {
        enum class Kind { object, nil, notAnObject };
        Kind kind = Kind::nil;
        ObjectRef ref = kNil; // only for object
    };

    // The NSError a method set through its out-parameter.
    struct Error {
        std::int64_t code = 0;
        QString localizedDescription;
    };

    virtual ~NativeChargeLimitFramework() = default;

    // dlopen with RTLD_NOW; true when the library loaded. Loading twice is harmless.
    virtual bool load(const QString& libraryPath) = 0;
    // Meaningful only after a successful load.
    virtual ClassLookup lookUpClass(const QString& className) = 0;
    // class_getInstanceMethod on the looked-up class; empty when the class has no such method.
    virtual std::optional<Method> instanceMethod(const QString& selector) = 0;
    // class_getClassMethod on the looked-up class.
    virtual bool hasClassMethod(const QString& selector) = 0;

    // +alloc on the class: an object or nil.
    virtual ObjectResult alloc() = 0;
    // -initWithClientName: on an allocated object.
    virtual ObjectResult initWithClientName(ObjectRef allocated, const QString& clientName) = 0;
    // Whether the object's class has an implementation for selector (class_getMethodImplementation found one).
    virtual bool hasImplementation(ObjectRef object, const QString& selector) = 0;

    // -isMCLSupported.
    virtual bool isMCLSupported(ObjectRef object) = 0;
    // -availableChargeLimitsWithError:. The array as the framework returned it: null for nil, an array whose
    // items should be numbers, or any other value when the framework returned something else.
    virtual Value availableChargeLimits(ObjectRef object, std::optional<Error>& error) = 0;
    // -isMCLCurrentlyEnabled:, non-zero when the limit is on.
    virtual std::uint64_t isMCLCurrentlyEnabled(ObjectRef object, std::optional<Error>& error) = 0;
    // -getMCLLimitWithError:, the limit in percent.
    virtual std::uint8_t getMCLLimit(ObjectRef object, std::optional<Error>& error) = 0;
    // -setMCLLimit:error:.
    virtual bool setMCLLimit(ObjectRef object, std::uint8_t limit, std::optional<Error>& error) = 0;
    // A method that takes only the error out-parameter and returns BOOL (disableMCL:, temporarilyDisableMCL:).
    virtual bool callReturningBool(ObjectRef object, const QString& selector, std::optional<Error>& error) = 0;
};

// Where the framework does not exist: the library never loads, so nothing else is ever asked of it.
class UnsupportedNativeChargeLimitFramework final : public NativeChargeLimitFramework {
public:
    bool load(const QString&) override { return false; }
    ClassLookup lookUpClass(const QString&) override { return ClassLookup::absent; }
    std::optional<Method> instanceMethod(const QString&) override { return std::nullopt; }
    bool hasClassMethod(const QString&) override { return false; }
    ObjectResult alloc() override { return {}; }
    ObjectResult initWithClientName(ObjectRef, const QString&) override { return {}; }
    bool hasImplementation(ObjectRef, const QString&) override { return false; }
    bool isMCLSupported(ObjectRef) override { return false; }
    Value availableChargeLimits(ObjectRef, std::optional<Error>&) override { return {}; }
    std::uint64_t isMCLCurrentlyEnabled(ObjectRef, std::optional<Error>&) override { return 0; }
    std::uint8_t getMCLLimit(ObjectRef, std::optional<Error>&) override { return 0; }
    bool setMCLLimit(ObjectRef, std::uint8_t, std::optional<Error>&) override { return false; }
    bool callReturningBool(ObjectRef, const QString&, std::optional<Error>&) override { return false; }
};

} // namespace platform
