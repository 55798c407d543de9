#pragma once

// The software-update driver. There is no update framework on this machine, so the driver never
// downloads or runs anything; starting it only records that it was asked for. One per process; main
// thread only.
class SoftwareUpdateManager final {
public:
    void start() { started_ = true; }
    bool isStarted() const { return started_; }

private:
    bool started_ = false;
};
