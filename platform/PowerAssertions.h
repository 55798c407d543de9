#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <cstdint>

namespace platform {

// The assertion type that keeps the Mac from idle sleep while it stays awake on its own.
inline constexpr const char* kPreventUserIdleSystemSleep = "PreventUserIdleSystemSleep";

// The identifier of a held assertion; never 0 (0 is "none" to the callers).
using PowerAssertionId = std::uint32_t;

enum class PowerAssertionError {
    unsupported, // this machine has no power manager to ask
    refused,     // the power manager said no (an unknown type, say)
    unavailable, // the power manager could not be reached
};

// The power manager's assertions (IOPMAssertionCreateWithName / IOPMAssertionRelease): while an assertion of a type
// is held, the system does not do what the type names. Every assertion is at level on. An assertion belongs to the
// process that created it and ends with it, released or not, as the kernel drops a dead process's assertions.
//
// Main thread only. Each call answers at once from the power manager, which may take a moment (it is a call to
// another process, as on the Mac); nothing is kept between calls but the identifiers.
class PowerAssertions {
public:
    virtual ~PowerAssertions() = default;

    // Takes an assertion of type (e.g. kPreventUserIdleSystemSleep); name is what the system's tools show for it.
    virtual Result<PowerAssertionId, PowerAssertionError> create(const QString& type, const QString& name) = 0;
    // Ends one assertion of this process; false when none is held under id.
    virtual bool release(PowerAssertionId id) = 0;
};

// A machine without a power manager: no assertion can be taken.
class UnsupportedPowerAssertions final : public PowerAssertions {
public:
    Result<PowerAssertionId, PowerAssertionError> create(const QString&, const QString&) override
    {
        return Result<PowerAssertionId, PowerAssertionError>::failure(PowerAssertionError::unsupported);
    }
    bool release(PowerAssertionId) override { return false; }
};

} // namespace platform
