/*
 * Reaches macOS's own charge limit through the framework wrapper and turns its answers into
 * results or Failure values with text for the user. The constructor runs createClient(), which
 * ends with either a client reference or a reason in unavailableReason_; the public calls that
 * reach macOS test that reference first. probe() comes next and fills availableLimits_, the list
 * setLimit() checks a request against. Reads and writes follow one pattern: confirm that the
 * object implements the selector, make the call, then look at the error before trusting the
 * returned value.
 */
#include "charging/NativeChargeLimitClient.h"

#include "charging/ChargingRules.h"

#include "foundation/LogManager.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace foundation;

namespace charging {

using platform::NativeChargeLimitFramework;

namespace {

// A selector with the Objective-C type encoding it must have, compared as plain text. In
// "B28@0:8C16^@20" the method returns a bool and takes 28 bytes of arguments: the object at 0, the
// selector at 8, an unsigned char at 16 and a pointer to an object at 20. Calling through a
// different signature would misplace arguments or misread the result.
struct ExpectedMethod {
    const char* selector;
    const char* typeEncoding;
};

// In ascending order of the selector, the order in which mismatches are reported.
constexpr std::array<ExpectedMethod, 7> kExpectedMethods{{
    {"availableChargeLimitsWithError:", "@24@0:8^@16"},
    {"disableMCL:", "B24@0:8^@16"},
    {"getMCLLimitWithError:", "C24@0:8^@16"},
    {"isMCLCurrentlyEnabled:", "Q24@0:8^@16"},
    {"isMCLSupported", "B16@0:8"},
    {"setMCLLimit:error:", "B28@0:8C16^@20"},
    {"temporarilyDisableMCL:", "B24@0:8^@16"},
}};

const QString kAvailableLimitsSelector = QStringLiteral("availableChargeLimitsWithError:");
const QString kIsEnabledSelector = QStringLiteral("isMCLCurrentlyEnabled:");
const QString kGetLimitSelector = QStringLiteral("getMCLLimitWithError:");
const QString kIsSupportedSelector = QStringLiteral("isMCLSupported");
const QString kSetLimitSelector = QStringLiteral("setMCLLimit:error:");
// Not in the table above, so createClient() checks only that this method exists, not its encoding.
const QString kInitSelector = QStringLiteral("initWithClientName:");

// The "returned NO" failure carries a code of our own; the framework's NSError codes never reach -1 here.
constexpr std::int64_t kReturnedNoCode = -1;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString missing(const QString& selector)
{
    return selector + QStringLiteral(" missing");
}

} // namespace

// --- Failure -------------------------------------------------------------------------------------

NativeChargeLimitClient::Failure NativeChargeLimitClient::Failure::unavailable(QString reason)
{
    // Only the fields of this kind are filled in. The others keep their defaults, so the defaulted
    // comparison finds two failures with the same kind and reason equal.
    Failure failure;
    failure.kind = Kind::unavailable;
    failure.reason = std::move(reason);
    return failure;
}

NativeChargeLimitClient::Failure NativeChargeLimitClient::Failure::invalidLimit(std::int64_t limit)
{
    Failure failure;
    failure.kind = Kind::invalidLimit;
    failure.limit = limit;
    return failure;
}

NativeChargeLimitClient::Failure NativeChargeLimitClient::Failure::rejected(QString selector, std::int64_t code,
                                                                            QString message)
{
    Failure failure;
    failure.kind = Kind::rejected;
    failure.selector = std::move(selector);
    failure.code = code;
    failure.message = std::move(message);
    return failure;
}

QString NativeChargeLimitClient::Failure::description() const
{
    switch (kind) {
    case Kind::unavailable:
        return QStringLiteral("PowerUI charge limit unavailable: ") + reason;
    case Kind::invalidLimit:
        return QStringLiteral("limit %1% is not one macOS offers").arg(limit);
    case Kind::rejected:
        // The framework's message is put in last, so a sequence such as "%1" inside it is not
        // taken for a placeholder.
        return QStringLiteral("%1 refused (code %2): %3").arg(selector).arg(code).arg(message);
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

// --- the client ----------------------------------------------------------------------------------

const std::vector<std::int64_t>& NativeChargeLimitClient::defaultLimits()
{
    return rules::defaultNativeLimits();
}

NativeChargeLimitClient::NativeChargeLimitClient(NativeChargeLimitFramework& framework, LogManager& log)
    : framework_(framework), log_(log)
{
    createClient();
}

void NativeChargeLimitClient::createClient()
{
    // Each step depends on the one before it, and each early return leaves client_ at kNil with a
    // reason set, which is how hasClient() and notLoaded() later report the failure.
    if (!framework_.load(QString::fromLatin1(NativeChargeLimitFramework::kLibraryPath))) {
        unavailableReason_ = QStringLiteral("PowerUI.framework did not load");
        return;
    }
    const QString className = QString::fromLatin1(NativeChargeLimitFramework::kClassName);
    if (framework_.lookUpClass(className) != NativeChargeLimitFramework::ClassLookup::found) {
        unavailableReason_ = className + QStringLiteral(" not found");
        return;
    }

    // Mismatches are collected rather than stopping at the first, so one log line names them
    // together, for example "signature check failed: disableMCL: missing; isMCLSupported missing".
    QStringList notes;
    for (const auto& expected : kExpectedMethods) {
        const QString selector = QString::fromLatin1(expected.selector);
        const QString wanted = QString::fromLatin1(expected.typeEncoding);
        const auto method = framework_.instanceMethod(selector);
        // A method whose encoding cannot be read counts as missing, since its signature cannot be
        // confirmed.
        if (!method || !method->typeEncoding)
            notes << missing(selector);
        else if (*method->typeEncoding != wanted)
            notes << selector + QStringLiteral(" is ") + *method->typeEncoding + QStringLiteral(", expected ") + wanted;
    }
    if (!notes.isEmpty()) {
        unavailableReason_ = QStringLiteral("signature check failed: ") + notes.join(QStringLiteral("; "));
        return;
    }

    if (!framework_.hasClassMethod(QStringLiteral("alloc")) || !framework_.instanceMethod(kInitSelector)) {
        unavailableReason_ = className + QStringLiteral(" has no alloc/initWithClientName:");
        return;
    }
    const auto allocated = framework_.alloc();
    if (allocated.kind != NativeChargeLimitFramework::ObjectResult::Kind::object) {
        unavailableReason_ = className + QStringLiteral(" alloc returned nil");
        return;
    }
    const auto initialised = framework_.initWithClientName(allocated.ref, QString::fromLatin1(kClientName));
    // The reference is tested as well as the kind: storing kNil would make hasClient() false
    // without any reason to show.
    if (initialised.kind != NativeChargeLimitFramework::ObjectResult::Kind::object ||
        initialised.ref == NativeChargeLimitFramework::kNil) {
        unavailableReason_ = className + QStringLiteral(" initWithClientName: returned nil");
        return;
    }
    // The reference that init returned is kept, not the one from alloc, because an Objective-C
    // initialiser may return a different object.
    client_ = initialised.ref;
}

NativeChargeLimitClient::Failure NativeChargeLimitClient::notLoaded() const
{
    return Failure::unavailable(unavailableReason_.value_or(QStringLiteral("not loaded")));
}

bool NativeChargeLimitClient::probe()
{
    if (didProbe_) return isSupported_;
    // Set before the work starts, so the early returns below also count as the one probe, and
    // later calls get false from isSupported_ without asking or logging again.
    didProbe_ = true;

    if (!hasClient()) {
        log_.log(QStringLiteral("NativeChargeLimit: unavailable (%1)")
                     .arg(unavailableReason_.value_or(QStringLiteral("unknown"))),
                 true);
        return false;
    }
    // Asks the created object, whereas createClient() looked at the class. When this fails the
    // client reference stays, so a reason in unavailableReason_ does not by itself mean that
    // hasClient() is false.
    if (!framework_.hasImplementation(client_, kIsSupportedSelector)) {
        unavailableReason_ = QStringLiteral("isMCLSupported has no implementation");
        log_.log(QStringLiteral("NativeChargeLimit: unavailable (%1)").arg(*unavailableReason_), true);
        return false;
    }
    isSupported_ = framework_.isMCLSupported(client_);

    if (isSupported_) {
        auto limits = readAvailableLimits();
        if (limits.ok()) {
            availableLimits_ = std::move(limits).value();
        } else {
            log_.log(QStringLiteral("NativeChargeLimit: available-limits read failed (%1); assuming %2")
                         .arg(limits.error().description(), limitListNotation(defaultLimits())));
        }
        // Covers both a failed read and an empty answer. On a Mac without support the list stays
        // empty instead, and the log line below shows it as "[]".
        if (availableLimits_.empty()) availableLimits_ = defaultLimits();
    }

    // Read for the log line only; an unreadable state does not change the probe's answer.
    const auto state = readState();
    const QString current =
        state.ok()
            ? QStringLiteral("enabled=%1 limit=%2%").arg(boolText(state.value().enabled)).arg(state.value().limit)
            : QStringLiteral("unreadable");
    log_.log(QStringLiteral("NativeChargeLimit: supported=%1 available=%2 current=%3")
                 .arg(boolText(isSupported_), limitListNotation(availableLimits_), current),
             true);
    return isSupported_;
}

platform::Result<NativeChargeLimitClient::State, NativeChargeLimitClient::Failure> NativeChargeLimitClient::readState()
{
    using R = platform::Result<State, Failure>;
    if (!hasClient()) return R::failure(notLoaded());

    if (!framework_.hasImplementation(client_, kIsEnabledSelector))
        return R::failure(Failure::unavailable(missing(kIsEnabledSelector)));
    // One variable serves both calls: an error from the first returns at once, so it is still
    // empty when the second is made.
    std::optional<NativeChargeLimitFramework::Error> error;
    const std::uint64_t enabled = framework_.isMCLCurrentlyEnabled(client_, error);
    if (error) return R::failure(Failure::rejected(kIsEnabledSelector, error->code, error->localizedDescription));

    if (!framework_.hasImplementation(client_, kGetLimitSelector))
        return R::failure(Failure::unavailable(missing(kGetLimitSelector)));
    // The limit is read even when the first answer was 0, so a State can carry a percentage while
    // enabled is false. Callers have to look at both fields.
    const std::uint8_t limit = framework_.getMCLLimit(client_, error);
    if (error) return R::failure(Failure::rejected(kGetLimitSelector, error->code, error->localizedDescription));

    return R::success({enabled != 0, limit});
}

platform::Result<std::vector<std::int64_t>, NativeChargeLimitClient::Failure>
NativeChargeLimitClient::readAvailableLimits()
{
    using R = platform::Result<std::vector<std::int64_t>, Failure>;
    if (!hasClient()) return R::failure(notLoaded());
    if (!framework_.hasImplementation(client_, kAvailableLimitsSelector))
        return R::failure(Failure::unavailable(missing(kAvailableLimitsSelector)));

    std::optional<NativeChargeLimitFramework::Error> error;
    const platform::Value answer = framework_.availableChargeLimits(client_, error);
    if (error) return R::failure(Failure::rejected(kAvailableLimitsSelector, error->code, error->localizedDescription));

    std::vector<std::int64_t> limits;
    const auto* items = answer.asArray();
    // An answer that is not an array is reported as success with no limits, not as a failure;
    // probe() then falls back to the default list.
    if (!items) return R::success({});
    for (const auto& item : *items) {
        // One element that is not a number discards the whole list, since the rest of such an
        // answer cannot be relied on either.
        if (!item.isNumber()) return R::success({});
    }
    for (const auto& item : *items) {
        // NSNumber's integerValue truncates a fraction toward zero.
        const auto whole = item.asInt64();
        // Integers are kept exactly and fractions go through a double. The range test below is
        // written as a negation so that a NaN, which fails both comparisons, is dropped too.
        const double number = whole ? double(*whole) : item.asNumber().value_or(0.0);
        // Offered values below 80 are dropped as well as those outside 1…100: setLimit() refuses them, and
        // snapping to one would make every later decision fail.
        if (!(number >= double(kMinimumLimit) && number < double(kMaximumLimit) + 1.0)) continue;
        // Fractions are cut after the range test: 80.5 is stored as 80 and 100.7 as 100, while
        // 79.9 and 101 have already been dropped. The test also keeps the cast within the
        // integer's range.
        limits.push_back(whole ? *whole : static_cast<std::int64_t>(number));
    }
    std::sort(limits.begin(), limits.end());
    return R::success(std::move(limits));
}

platform::Result<void, NativeChargeLimitClient::Failure> NativeChargeLimitClient::setLimit(std::int64_t limit)
{
    using R = platform::Result<void, Failure>;
    if (!hasClient()) return R::failure(notLoaded());
    // Binds to one of the two lists without copying. Before probe() has run, the default list
    // applies.
    const auto& offered = availableLimits_.empty() ? defaultLimits() : availableLimits_;
    if (limit < kMinimumLimit || limit > kMaximumLimit ||
        std::find(offered.begin(), offered.end(), limit) == offered.end())
        return R::failure(Failure::invalidLimit(limit));
    // The range check above is what makes this narrowing exact: without it 336 would wrap to 80 in
    // eight bits and look like a valid limit.
    return callBool(kSetLimitSelector, static_cast<std::uint8_t>(limit));
}

platform::Result<void, NativeChargeLimitClient::Failure>
NativeChargeLimitClient::performSelectorNamed(const QString& selector)
{
    if (!hasClient()) return platform::Result<void, Failure>::failure(notLoaded());
    // Passing no limit selects the call that takes only an error. callBool() checks that the
    // method exists but not its encoding, so a new selector used here belongs in kExpectedMethods
    // as well.
    return callBool(selector, std::nullopt);
}

platform::Result<void, NativeChargeLimitClient::Failure>
NativeChargeLimitClient::callBool(const QString& selector, std::optional<std::uint8_t> limit)
{
    using R = platform::Result<void, Failure>;
    // Shared end of setLimit() and performSelectorNamed(), which have already made sure that there
    // is a client.
    if (!framework_.hasImplementation(client_, selector)) return R::failure(Failure::unavailable(missing(selector)));
    std::optional<NativeChargeLimitFramework::Error> error;
    const bool result =
        limit ? framework_.setMCLLimit(client_, *limit, error) : framework_.callReturningBool(client_, selector, error);
    // An error the framework set wins over its answer.
    if (error) return R::failure(Failure::rejected(selector, error->code, error->localizedDescription));
    // A plain NO without an error still has to fail, or the caller would record a change macOS did
    // not make. The user then reads, for example, "disableMCL: refused (code -1): returned NO".
    if (!result) return R::failure(Failure::rejected(selector, kReturnedNoCode, QStringLiteral("returned NO")));
    return R::success();
}

// --- helpers -------------------------------------------------------------------------------------

QString limitListNotation(const std::vector<std::int64_t>& limits)
{
    QStringList items;
    for (const auto limit : limits)
        items << QString::number(limit);
    return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
}

} // namespace charging
