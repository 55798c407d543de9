/*
 * Ties the parts of the simulated Mac together: battery, SMC, registry, chargers, clock and
 * settings. A change to the machine's state typically ends in afterMutation, which feeds the
 * charge controls to the battery, settles it and publishes. Changes to configuration call rebuild
 * before that, so the registry and SMC keys match it. Time moves through runPhysics or sleep, and
 * ordinary ticks publish less often than explicit changes. The change callback fires only when the
 * power source snapshot differs from the last one published.
 */
#include "sim/Machine.h"

#include "platform/sim/SimProtocol.h"
#include "sim/MachineSettings.h"
#include "sim/PowerDeliveryLayout.h"
#include "sim/PowerSourceList.h"
#include "sim/RegistryLayout.h"
#include "sim/SmcEncoding.h"
#include "sim/SmcLayout.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kMaxSpeed = 100000;
constexpr double kMaxAdapterWatts = 500;

// Two absent snapshots count as equal, an absent and a present one do not. Only the providing type
// and the descriptions are compared.
bool sameSnapshot(const std::optional<platform::PowerSourcesSnapshot>& a,
                  const std::optional<platform::PowerSourcesSnapshot>& b)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->providingPowerSourceType == b->providingPowerSourceType && a->descriptions == b->descriptions;
}

} // namespace

// The order matters: rebuild creates the SMC keys that readChargeControls reads, and the battery
// has its controls before its state is marked settled and published. The announced low power mode
// is copied directly, so the starting value sends no event.
Machine::Machine() : clockStartMs_(QDateTime::currentMSecsSinceEpoch())
{
    smc_.setWriteObserver([this](std::uint32_t key) { onSmcWrite(key); });
    smc_.setRefusedWriteObserver([this](std::uint32_t key) { onRefusedSmcWrite(key); });
    rebuild();
    battery_.setControls(readChargeControls(smcKeys_, smcConfig_));
    battery_.markSettled();
    publish();
    announcedLowPowerMode_ = system_.config().lowPowerMode;
}

Machine::~Machine() = default;

// Regenerates the registry and SMC keys from the current configuration. It publishes nothing
// itself; setCharger, setCable and set call afterMutation after it.
void Machine::rebuild()
{
    buildRegistry(registry_, registryConfig_, smcConfig_, battery_, system_, charger_, cable_);
    // The HID accessories are not configuration: they come and go at run time, and stay across rebuilds.
    hid_.reattach();
    usb_.reattach();
    buildSmcKeys(smcKeys_, smcConfig_, battery_);
    smc_.setService(smcConfig_.present ? kSmcEntryId : 0);
    smc_.setOpenFails(smcConfig_.openFails);
}

// Passes on what the SMC keys and the held charge limit say now. It must run before the battery
// settles, or the battery would settle on the old controls.
void Machine::applyControls()
{
    battery_.setControls(readChargeControls(smcKeys_, smcConfig_));
    battery_.setSystemChargeLimit(powerUI_.heldLimit());
}

// The last step of an explicit change. It publishes at once, without waiting for the gauge period
// as afterTick does.
void Machine::afterMutation()
{
    applyControls();
    battery_.settle();
    announceLowPowerMode();
    publish();
}

void Machine::afterTick(double seconds)
{
    applyControls();
    battery_.settle();
    sinceGaugeReport_ += seconds;
    // Small drifts wait until the gauge period has added up over several ticks, but a change in a
    // discrete fact is published on the tick that brings it. sinceGaugeReport_ keeps growing until
    // publish resets it.
    if (sinceGaugeReport_ < kGaugePeriodSeconds && sameDiscreteFacts(battery_.reading(), publishedReading_)) return;
    publish();
}

void Machine::publish()
{
    sinceGaugeReport_ = 0;
    publishedReading_ = battery_.reading();
    auto snapshot =
        buildPowerSources(battery_, powerSourceConfig_, registryConfig_.gaugeKeys, system_.config().lowPowerMode);
    if (sameSnapshot(snapshot, published_)) return;
    // Stored before the callback runs, so a callback that leads back into publish compares with
    // the new snapshot and does not fire again for the same change.
    published_ = std::move(snapshot);
    if (changeCallback_) changeCallback_();
}

void Machine::announceLowPowerMode()
{
    const bool on = system_.config().lowPowerMode;
    if (on == announcedLowPowerMode_) return;
    // Set before the event is sent, so a handler that changes the machine in response does not
    // cause the same announcement twice.
    announcedLowPowerMode_ = on;
    sendEvent(QString::fromLatin1(platform::simproto::kEventPowerStateChanged),
              QJsonObject{{QLatin1String(platform::simproto::reply::kLowPowerMode), on}});
}

void Machine::settle()
{
    applyControls();
    battery_.markSettled();
    announceLowPowerMode();
    publish();
}

qint64 Machine::clockMs() const
{
    // Time is summed in fractional seconds and rounded only when read, so short ticks are not
    // lost: four of 0.25 ms read as 1 ms, while rounding each one first would give 0.
    return clockStartMs_ + std::llround(clockSeconds_ * 1000);
}

// Handlers of the clock event run before the battery and the applications advance, so they see the
// new time with the old battery state.
void Machine::moveClock(double seconds)
{
    clockSeconds_ += seconds;
    sendEvent(QString::fromLatin1(platform::simproto::kEventClock),
              QJsonObject{{QLatin1String(platform::simproto::reply::kMs), clockMs()}});
}

bool Machine::runPhysics(double seconds)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values; infinity needs the second test. On false nothing has moved, and the callers skip
    // their follow-up.
    if (!(seconds > 0) || !std::isfinite(seconds)) return false;
    moveClock(seconds);
    battery_.advance(seconds);
    apps_.advance(seconds);
    // A sleeping Mac hears nothing, so sleep() does not advance the advertisers.
    bluetooth_.advance(seconds, [this](const QString& event, const QJsonObject& fields) { sendEvent(event, fields); });
    return true;
}

void Machine::advance(double seconds)
{
    if (runPhysics(seconds)) afterMutation();
}

void Machine::tick(double seconds)
{
    if (runPhysics(seconds)) afterTick(seconds);
}

void Machine::sleep(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    moveClock(seconds);
    const double awakeLoad = battery_.loadWatts();
    // The minimum keeps a load that is already below the sleep load from rising during sleep.
    battery_.setLoadWatts(std::min(awakeLoad, kSleepLoadWatts));
    battery_.advance(seconds);
    apps_.advance(seconds);
    // Restored before afterMutation, so the battery settles and is published with the awake load.
    battery_.setLoadWatts(awakeLoad);
    afterMutation();
}

platform::Result<void, QString> Machine::setSpeed(double factor)
{
    // The finite test is needed for NaN, which passes both range comparisons. Zero is allowed.
    if (!std::isfinite(factor) || factor < 0 || factor > kMaxSpeed)
        return platform::Result<void, QString>::failure(
            QStringLiteral("speed must be a number from 0 to %1").arg(kMaxSpeed));
    speed_ = factor;
    return platform::Result<void, QString>::success();
}

platform::Result<void, QString> Machine::plug(std::optional<double> watts)
{
    if (watts && (!std::isfinite(*watts) || *watts <= 0 || *watts > kMaxAdapterWatts))
        return platform::Result<void, QString>::failure(
            QStringLiteral("adapter watts must be above 0 and at most %1").arg(kMaxAdapterWatts));
    // Without watts the adapter keeps the rating it had. The range check comes first, so a refused
    // call changes nothing.
    if (watts) battery_.adapter().watts = *watts;
    battery_.adapter().connected = true;
    // Plugging in after "nothing is plugged in" brings a USB-C charger of the adapter's rating.
    if (charger_.kind == ChargerKind::none) charger_ = ChargerConfig();
    syncPortPartners(registry_, charger_, cable_, battery_.adapter());
    afterMutation();
    return platform::Result<void, QString>::success();
}

// charger_ is left alone, so a later plug brings the same charger back. noteUnplugged must come
// before afterMutation, which reads the held limit again.
void Machine::unplug()
{
    battery_.adapter().connected = false;
    syncPortPartners(registry_, charger_, cable_, battery_.adapter());
    // macOS puts a limit lifted for one charge back once the adapter goes.
    powerUI_.noteUnplugged();
    afterMutation();
}

// Kind none disconnects the adapter and keeps its watts and name. Any other kind leaves the
// connected flag as it was; plug is what sets it.
void Machine::setCharger(const ChargerConfig& charger, double watts, const std::optional<QString>& name)
{
    charger_ = charger;
    AdapterConfig& adapter = battery_.adapter();
    if (charger_.kind == ChargerKind::none) {
        adapter.connected = false;
        syncPortPartners(registry_, charger_, cable_, adapter);
        afterMutation();
        return;
    }
    charger_.named = name.has_value();
    adapter.watts = watts;
    adapter.name = name.value_or(QString());
    // The adapter's output is the offer in use, as the physics and the telemetry see it.
    const std::vector<ChargerOffer> offers = chargerOffers(charger_, watts);
    // Without a chosen index the last offer is used: 2 for three offers, -1 for none, which fails
    // the range test below and gives the default voltage. An offer of 20 V becomes 20000 mV; one
    // of 3.3 V is raised to 5000.
    const int active = charger_.activeIndex.value_or(static_cast<int>(offers.size()) - 1);
    adapter.voltage = active >= 0 && active < static_cast<int>(offers.size())
                          ? std::clamp(static_cast<int>(std::lround(offers[active].volts * 1000)), 5000, 48000)
                          : AdapterConfig().voltage;
    rebuild();
    afterMutation();
}

void Machine::setCable(const CableConfig& cable)
{
    cable_ = cable;
    rebuild();
    afterMutation();
}

platform::Result<void, QString> Machine::setLevel(double percent)
{
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return platform::Result<void, QString>::failure(QStringLiteral("level must be a percentage from 0 to 100"));
    // A whole level lands in the middle of its percent, as a real battery shown at N %
    // is somewhere in [N, N+1): the next moment of drain must not already read N-1.
    const bool whole = percent < 100 && std::floor(percent) == percent;
    // 80 is stored as 0.805 and 80.3 as 0.803. 100 gets no half, which would put the charge above
    // full.
    battery_.setStateOfCharge((whole ? percent + 0.5 : percent) / 100.0);
    afterMutation();
    return platform::Result<void, QString>::success();
}

void Machine::setCurrentOverride(std::optional<int> milliamps)
{
    battery_.setCurrentOverride(milliamps);
    afterMutation();
}

platform::Result<void, QString> Machine::setTemperature(double celsius)
{
    if (!std::isfinite(celsius) || celsius < -40 || celsius > 150)
        return platform::Result<void, QString>::failure(QStringLiteral("temperature must be from -40 to 150 °C"));
    battery_.setTemperature(celsius);
    afterMutation();
    return platform::Result<void, QString>::success();
}

void Machine::setLowPowerMode(bool on)
{
    system_.config().lowPowerMode = on;
    afterMutation();
}

platform::Result<void, QString> Machine::set(const QString& path, const QJsonValue& value)
{
    auto applied = MachineSettings::apply(*this, path, value);
    // A refused setting returns here, with nothing rebuilt or published.
    if (!applied) return applied;
    rebuild();
    afterMutation();
    return applied;
}

platform::KernReturn Machine::smcOpen(platform::RegistryEntryId service, std::uint32_t type,
                                      platform::SmcUserClient::Connection* connection)
{
    return smc_.open(service, type, connection);
}

platform::KernReturn Machine::smcClose(platform::SmcUserClient::Connection connection)
{
    return smc_.close(connection);
}

platform::KernReturn Machine::smcCall(platform::SmcUserClient::Connection connection, std::uint32_t selector,
                                      const QByteArray& input, std::size_t outputCapacity, QByteArray* output)
{
    return smc_.call(connection, selector, input, outputCapacity, output);
}

std::uint8_t Machine::smcWrite(std::uint32_t key, const QByteArray& bytes)
{
    return smc_.writeKey(key, bytes);
}

// Runs as the write observer of smc_. The band check comes before afterMutation, so the charge
// controls are read from the corrected key.
void Machine::onSmcWrite(std::uint32_t key)
{
    // The firmware drops a band activation whose bounds it cannot honour, so the state reads back 0.
    if (key == *fourCharCode(QStringLiteral("bfF0"))) {
        const auto value = [&](const char* name) {
            return littleEndianValue(
                smcKeys_.storedBytes(*fourCharCode(QString::fromLatin1(name))).value_or(QByteArray()));
        };
        const std::uint64_t upper = value("bfD0");
        const std::uint64_t lower = value("bfE0");
        // Upper 80 with lower 75 stands; 80 with 80, or 45 with 40, is cleared. The check runs
        // only when the activation key is written, so the bounds have to be stored first.
        if (value("bfF0") == 2 && !(upper >= 50 && upper <= 100 && lower >= 1 && lower < upper))
            smcKeys_.store(key, QByteArray(1, '\0'));
    }
    afterMutation();
}

// Runs as the refused write observer of smc_. A key that is still set to refuse its next write
// stays in the list.
void Machine::onRefusedSmcWrite(std::uint32_t key)
{
    // A refusal asked for once is used up: the list (what status shows, and what a rebuild re-arms) forgets it.
    if (smcKeys_.nextWriteFails(key)) return;
    const QString name = fourCharString(key);
    smcConfig_.failNextWrites.removeAll(name);
}

// The raw value stored in the key, or nothing when the key has no stored bytes.
std::optional<int> Machine::cableLed() const
{
    if (const auto bytes = smcKeys_.storedBytes(*fourCharCode(QStringLiteral("ACLC"))))
        return static_cast<int>(littleEndianValue(*bytes));
    return std::nullopt;
}

std::int32_t Machine::displayBrightness(std::uint32_t display, double* brightness) const
{
    return system_.brightness(display, brightness);
}

// Returns the status system_ gives. Unlike setLowPowerMode, it does not go through afterMutation.
std::int32_t Machine::setDisplayBrightness(std::uint32_t display, double brightness)
{
    return system_.setBrightness(display, brightness);
}

} // namespace sim
