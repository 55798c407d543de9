#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <chrono>
#include <memory>

namespace app {

// What the end-to-end tests read of a running ambrel, off unless AMBREL_TEST_PROBE names a file. Then a repeating
// timer of the main thread's scheduler appends "beat <ms>" to that file every kBeatInterval (ms of the monotonic
// clock, the one QElapsedTimer reads), so a test sees any stretch in which the main thread did not answer; and
// AMBREL_TEST_PROBE_OPEN=settings asks for the settings window at launch. Main thread only.
class TestProbe {
public:
    static constexpr const char* kFileVariable = "AMBREL_TEST_PROBE";
    static constexpr const char* kOpenVariable = "AMBREL_TEST_PROBE_OPEN";
    static constexpr platform::Duration kBeatInterval = std::chrono::milliseconds(50);

    // None when the variable is unset or the file cannot be opened for appending.
    static std::unique_ptr<TestProbe> fromEnvironment(const QProcessEnvironment& environment,
                                                      platform::Scheduler& scheduler);
    ~TestProbe();
    TestProbe(const TestProbe&) = delete;
    TestProbe& operator=(const TestProbe&) = delete;

    bool opensSettings() const { return opensSettings_; }

private:
    TestProbe(int fd, bool opensSettings, platform::Scheduler& scheduler);
    void beat();

    int fd_;
    bool opensSettings_;
    platform::TimerHandle timer_;
};

} // namespace app
