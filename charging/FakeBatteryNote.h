#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace charging {

// The developer tools' fake battery changes what is shown, never what is decided or written; the log says so once
// per fake state set (setting it changes up to three of its values), and nothing while it is off.
//
// A plain value owned by the charging service; main thread only.
class FakeBatteryNote {
public:
    struct Facts {
        bool fakeEnabled = false; // false without a battery service
        std::int64_t fakePercent = 0;
        bool fakeIsCharging = false;
        // The measured battery the decisions use.
        std::int64_t percent = 0;
        bool isCharging = false;
    };

    // The line to log for a change of the fake battery, or none when it is off or the line was the last one logged.
    std::optional<QString> lineFor(const Facts& facts);

private:
    QString last_;
};

} // namespace charging
