#pragma once

#include "helper/ChargeKeyOperations.h"

#include <QtCore/QString>

namespace helper {

// Switches Low Power Mode by running pmset with "-a", "lowpowermode", "1" or "0":
// standard output to the null device, standard error read to its end, then the exit
// status. Blocks the calling thread (the helper's request worker) until the tool has ended,
// for at most the time limit: a tool still running then is killed and reported.
class PmsetRunner {
public:
    static constexpr const char* kDefaultToolPath = "/usr/bin/pmset";
    // pmset answers at once; anything near this is a hung tool, and the app's request would wait on it.
    static constexpr int kDefaultTimeLimitMs = 10'000;

    explicit PmsetRunner(QString toolPath = QString::fromLatin1(kDefaultToolPath),
                         int timeLimitMs = kDefaultTimeLimitMs)
        : toolPath_(std::move(toolPath)), timeLimitMs_(timeLimitMs)
    {
    }

    // Success with no message on exit status 0; otherwise "Could not launch pmset: …",
    // "pmset exited with status N[: trimmed error output]", "pmset crashed[: …]" or
    // "pmset did not end within S s and was stopped[: …]".
    StatusOutcome run(bool on) const;

    const QString& toolPath() const { return toolPath_; }

private:
    QString toolPath_;
    int timeLimitMs_;
};

} // namespace helper
