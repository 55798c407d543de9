#pragma once

#include "helper/ChargeKeyOperations.h"

#include <QtCore/QString>

// Switches Low Power Mode by running pmset with "-a", "lowpowermode", "1" or "0":
// standard output to the null device, standard error read to its end, then the exit
// status. Blocks the calling thread until the tool has ended.
class PmsetRunner {
public:
    static constexpr const char* kDefaultToolPath = "/usr/bin/pmset";

    explicit PmsetRunner(QString toolPath = QString::fromLatin1(kDefaultToolPath)) : toolPath_(std::move(toolPath)) {}

    // Success with no message on exit status 0; "Could not launch pmset: …" or
    // "pmset exited with status N[: trimmed error output]" otherwise.
    StatusOutcome run(bool on) const;

    const QString& toolPath() const { return toolPath_; }

private:
    QString toolPath_;
};
