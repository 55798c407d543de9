#pragma once

#include <optional>

namespace charging {

// The limit-reached toast shows once per plug session, however often the hold is lost and regained: a pass that
// finds the Mac unplugged after one that found it plugged in starts a new session.
//
// A plain value owned by the charging service; main thread only.
class LimitHitAnnouncer {
public:
    // Every decision pass reports whether the Mac counts as plugged in.
    void notePlugged(bool plugged)
    {
        if (lastPlugged_ == true && !plugged) announced_ = false;
        lastPlugged_ = plugged;
    }
    // The limit was reached: true, once per plug session, when the toast is due.
    bool claim()
    {
        if (announced_) return false;
        announced_ = true;
        return true;
    }

private:
    bool announced_ = false;
    std::optional<bool> lastPlugged_;
};

} // namespace charging
