/*
 * Fetches the top coalitions and flattens the returned tree into windows of entries.
 * TopCoalitions::call() binds the library's entry on first use and hands back a Value;
 * parseTopCoalitions() passes such a Value to parse(), which finds the dictionaries that look like
 * windows and has parseWindow() join their parallel arrays by position. Malformed input costs only
 * the part it touches and is not reported as an error. The state kept between calls is the result
 * of the binding and the flag that limits the shape log to one line.
 */
#include "energy/SystemStatsBridge.h"

#include <QtCore/QLocale>

#include <cmath>
#include <limits>

namespace energy {

namespace SystemStatsBridge {

using platform::Value;

namespace {

// The first four keys name parallel arrays, where index i describes the same coalition in each;
// the last names one number for the whole window.
const QString kBundleIdentifiers = QStringLiteral("bundle_identifiers");
const QString kDisplayNames = QStringLiteral("display_names");
const QString kEnergyImpacts = QStringLiteral("energy_impacts");
const QString kResponsibleBundleIdentifiers = QStringLiteral("responsible_bundle_identifiers");
const QString kReportDuration = QStringLiteral("report_duration");

// The integer value of a number, the fraction cut toward zero; out of range clamps, NaN gives 0.
std::int64_t integerValue(const Value& value)
{
    if (auto i = value.asInt64()) return *i;
    // An unsigned number that asInt64() did not give is taken as past the top of the range.
    if (value.type() == Value::Type::unsignedInteger) return std::numeric_limits<std::int64_t>::max();
    const std::optional<double> d = numberValue(value);
    // NaN and the limits must be dealt with before the cast, because converting a double that does
    // not fit is undefined behaviour. Inside the range 59.9 gives 59 and -1.5 gives -1.
    if (!d || std::isnan(*d)) return 0;
    constexpr double kLimit = 9.2233720368547748e18; // 2^63, the first double past the range
    // The limit itself already clamps, as the largest integer is 2^63 - 1.
    if (*d >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
}

// A number as NSNumber prints itself: integers without a fraction, doubles in their shortest form.
std::optional<QString> numberText(const Value& value)
{
    if (auto b = value.asBool()) return QString::number(*b ? 1 : 0);
    if (value.type() == Value::Type::integer) return QString::number(*value.asInt64());
    if (value.type() == Value::Type::unsignedInteger) return QString::number(*value.asUInt64());
    if (auto d = value.asDouble()) {
        // Whole doubles go through an integer to lose the fraction and the exponent: 42.0 gives
        // "42", while 0.1 stays "0.1" and 1e20 gives "1e+20". The bound also keeps the cast within
        // range.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 1e15)
            return QString::number(static_cast<std::int64_t>(*d));
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

// The bounds check matters because a parallel array may be shorter than the identifiers; past its
// end counts as absent, like an empty text.
std::optional<QString> nonEmpty(const std::vector<std::optional<QString>>& texts, std::size_t i)
{
    if (i >= texts.size() || !texts[i] || texts[i]->isEmpty()) return std::nullopt;
    return texts[i];
}

// A missing key gives a shared null, so callers need no separate test: the array readers turn it
// into an empty list and integerValue() into 0. The null is static because a reference to it is
// returned; any other result points into the dictionary and lives only as long as that entry.
const Value& lookup(const Value::Dictionary& dictionary, const QString& key)
{
    static const Value kNull;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? kNull : it->second;
}

} // namespace

platform::SystemStatisticsLoad TopCoalitions::load()
{
    // A thread that arrives during the binding waits for it to finish. load_ is not written again
    // after that, so reading it below needs no lock.
    std::call_once(once_, [this] { load_ = statistics_.load(); });
    return load_;
}

std::optional<Value> TopCoalitions::call(int count, double windowSeconds)
{
    // Asking isPresent() first also performs the binding, so call() needs no earlier load(), and
    // the entry is not called when it is absent.
    if (!isPresent()) return std::nullopt;
    std::optional<Value> result = statistics_.topCoalitions(count, windowSeconds);
    if (result && result->isNull()) return std::nullopt;
    return result;
}

void ShapeLog::logOnce(const Value& topLevel, const QString& shape)
{
    // exchange() sets the flag and returns its old value in one step, so of two racing threads
    // just one goes on. The flag is set even when there is no sink.
    if (didLog_.exchange(true)) return;
    if (sink_)
        sink_(QStringLiteral("⚡️ SystemStatsBridge: top-level=") + className(topLevel) +
              QStringLiteral(" parsedAs=") + shape);
}

QString className(const Value& value)
{
    switch (value.type()) {
    case Value::Type::null:
        return QStringLiteral("NSNull");
    case Value::Type::boolean:
    case Value::Type::integer:
    case Value::Type::unsignedInteger:
    case Value::Type::real:
        return QStringLiteral("NSNumber");
    case Value::Type::string:
        return QStringLiteral("NSString");
    case Value::Type::data:
        return QStringLiteral("NSData");
    case Value::Type::date:
        return QStringLiteral("NSDate");
    case Value::Type::array:
        return QStringLiteral("NSArray");
    case Value::Type::dictionary:
        return QStringLiteral("NSDictionary");
    }
    return QStringLiteral("NSObject");
}

// One key is enough and its value is not looked at. A dictionary with only display names therefore
// counts as a window, though one without entries.
bool looksLikeWindow(const Value::Dictionary& dictionary)
{
    return dictionary.count(kBundleIdentifiers) || dictionary.count(kEnergyImpacts) || dictionary.count(kDisplayNames);
}

std::optional<double> numberValue(const Value& value)
{
    if (auto b = value.asBool()) return *b ? 1.0 : 0.0;
    return value.asNumber();
}

std::vector<std::optional<QString>> stringArray(const Value& value)
{
    const Value::Array* array = value.asArray();
    if (!array) return {};
    std::vector<std::optional<QString>> out;
    out.reserve(array->size());
    for (const Value& element : *array) {
        if (auto s = element.asString())
            out.push_back(std::move(*s));
        else
            out.push_back(numberText(element));
    }
    return out;
}

std::vector<std::optional<double>> doubleArray(const Value& value)
{
    const Value::Array* array = value.asArray();
    if (!array) return {};
    std::vector<std::optional<double>> out;
    out.reserve(array->size());
    for (const Value& element : *array) {
        std::optional<double> d = numberValue(element);
        // A NaN impact would poison every sum it reaches; it counts as no value.
        if (d && !std::isfinite(*d)) d.reset();
        // Pushed even when absent, so that impact i still belongs to identifier i.
        out.push_back(d);
    }
    return out;
}

// The identifiers decide which entries exist. Identifiers "a", "", "c" with impacts 1.5, 2 give
// two entries: "a" with 1.5, and "c" with 0 because the impacts end before its position. The 2
// goes with the empty identifier.
std::optional<RawWindow> parseWindow(const Value::Dictionary& dictionary)
{
    if (!looksLikeWindow(dictionary)) return std::nullopt;
    RawWindow window;
    window.reportDuration = integerValue(lookup(dictionary, kReportDuration));

    const auto ids = stringArray(lookup(dictionary, kBundleIdentifiers));
    const auto names = stringArray(lookup(dictionary, kDisplayNames));
    const auto responsibles = stringArray(lookup(dictionary, kResponsibleBundleIdentifiers));
    const auto impacts = doubleArray(lookup(dictionary, kEnergyImpacts));

    window.entries.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An empty or unreadable identifier loses only its own position.
        if (!ids[i] || ids[i]->isEmpty()) continue;
        RawEntry entry;
        entry.bundleId = *ids[i];
        entry.energyImpact = i < impacts.size() && impacts[i] ? *impacts[i] : 0.0;
        entry.displayName = nonEmpty(names, i);
        entry.responsibleBundleId = nonEmpty(responsibles, i);
        window.entries.push_back(std::move(entry));
    }
    return window;
}

// Tries an array of windows, one window, then a dictionary of windows. Elements of another kind
// are skipped and not counted, so an array of a window, a number and a window reports count=2.
Parse parse(const Value& topLevel)
{
    Parse result;
    if (const Value::Array* array = topLevel.asArray()) {
        for (const Value& element : *array) {
            const Value::Dictionary* dictionary = element.asDictionary();
            if (!dictionary) continue;
            if (auto window = parseWindow(*dictionary)) result.windows.push_back(std::move(*window));
        }
        if (!result.windows.empty()) {
            result.shape = QStringLiteral("array-of-windows count=") + QString::number(result.windows.size());
            return result;
        }
    } else if (const Value::Dictionary* dictionary = topLevel.asDictionary()) {
        // The dictionary itself is tested before its values, so a window is not searched for
        // windows inside it.
        if (auto window = parseWindow(*dictionary)) {
            result.windows.push_back(std::move(*window));
            result.shape = QStringLiteral("single-window");
            return result;
        }
        // The keys are not kept; the windows follow the dictionary's own iteration order.
        for (const auto& [key, element] : *dictionary) {
            const Value::Dictionary* inner = element.asDictionary();
            if (!inner) continue;
            if (auto window = parseWindow(*inner)) result.windows.push_back(std::move(*window));
        }
        if (!result.windows.empty()) {
            result.shape = QStringLiteral("dict-of-windows count=") + QString::number(result.windows.size());
            return result;
        }
    }
    // Reached by a plain value, an empty container, or one in which nothing looks like a window.
    result.windows.clear();
    result.shape = QStringLiteral("UNRECOGNIZED");
    return result;
}

std::vector<RawWindow> parseTopCoalitions(const Value& topLevel, ShapeLog& log)
{
    Parse result = parse(topLevel);
    // An unrecognized shape is logged too, and uses up the one line.
    log.logOnce(topLevel, result.shape);
    // The explicit move is needed because a member of a local is not moved on return by itself;
    // without it the windows would be copied.
    return std::move(result.windows);
}

} // namespace SystemStatsBridge

} // namespace energy
