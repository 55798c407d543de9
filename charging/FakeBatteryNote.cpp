/*
 * Builds the log line for the fake battery and drops it when it equals the last one returned.
 */
#include "charging/FakeBatteryNote.h"

namespace charging {

std::optional<QString> FakeBatteryNote::lineFor(const Facts& facts)
{
    if (!facts.fakeEnabled) {
        // Forgetting the line lets the same fake state be logged again after it is switched off
        // and on.
        last_.clear();
        return std::nullopt;
    }
    const QString line = (QStringLiteral("🧪 ChargingService: fake battery shown (%1%%2); decisions use the measured "
                                         "battery (%3%%4)")
                              .arg(facts.fakePercent)
                              .arg(facts.fakeIsCharging ? QStringLiteral(", charging") : QString())
                              .arg(facts.percent)
                              .arg(facts.isCharging ? QStringLiteral(", charging") : QString()));
    // The measured values are compared too, since they are part of the line.
    if (line == last_) return std::nullopt;
    last_ = line;
    return line;
}

} // namespace charging
