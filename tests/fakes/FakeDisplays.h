/*
 * Keeps a display list and a brightness library in memory, with all state behind one mutex. A test
 * adds displays and sets the failure switches; the code under test then lists displays, loads the
 * library, and reads or writes brightness against the same map. The switches are consulted afresh
 * on each brightness call, so an earlier load is neither required nor remembered.
 */
#pragma once

#include "platform/Displays.h"

#include <map>
#include <mutex>

// Online displays and a display-services library set by the test. With the
// library switched missing, loading fails and the brightness calls answer an
// error status. Thread-safe.
class FakeDisplays final : public platform::Displays {
public:
    static constexpr std::int32_t kErrorStatus = -1;

    // Use each id once: a repeat overwrites the map entry but is appended to order_ again, so
    // onlineDisplays() would list it twice.
    void addDisplay(platform::DisplayId id, bool builtin, float brightness = 0.5f)
    {
        std::lock_guard lock(mutex_);
        order_.push_back(id);
        displays_[id] = Display{builtin, brightness};
    }
    void setLibraryMissing(bool missing)
    {
        std::lock_guard lock(mutex_);
        libraryMissing_ = missing;
    }
    // The library opens but lacks an entry point.
    void setSymbolsMissing(bool missing)
    {
        std::lock_guard lock(mutex_);
        symbolsMissing_ = missing;
    }
    // Non-zero: the status both brightness calls answer.
    void setCallStatus(std::int32_t status)
    {
        std::lock_guard lock(mutex_);
        callStatus_ = status;
    }
    // Changes the stored level behind the library's back: it works whatever the switches say and
    // is not counted in brightnessCalls(). An id that was never added is ignored.
    void setBrightnessValue(platform::DisplayId id, float brightness)
    {
        std::lock_guard lock(mutex_);
        if (const auto it = displays_.find(id); it != displays_.end()) it->second.brightness = brightness;
    }
    // Answers -1 for an id that was never added.
    float brightnessValue(platform::DisplayId id) const
    {
        std::lock_guard lock(mutex_);
        const auto it = displays_.find(id);
        return it == displays_.end() ? -1.0f : it->second.brightness;
    }

    int loadCalls() const
    {
        std::lock_guard lock(mutex_);
        return loadCalls_;
    }
    // Reads and writes together, including those answered with an error.
    int brightnessCalls() const
    {
        std::lock_guard lock(mutex_);
        return brightnessCalls_;
    }

    // Interface: platform::Displays
    std::vector<platform::DisplayId> onlineDisplays() override
    {
        std::lock_guard lock(mutex_);
        return order_;
    }
    bool isBuiltin(platform::DisplayId id) override
    {
        std::lock_guard lock(mutex_);
        const auto it = displays_.find(id);
        return it != displays_.end() && it->second.builtin;
    }
    // Failed loads count too. When both switches are set, the missing library wins over the
    // missing symbols.
    platform::DisplayServicesLoad loadDisplayServices() override
    {
        std::lock_guard lock(mutex_);
        ++loadCalls_;
        if (libraryMissing_) return platform::DisplayServicesLoad::libraryMissing;
        if (symbolsMissing_) return platform::DisplayServicesLoad::symbolsMissing;
        return platform::DisplayServicesLoad::loaded;
    }
    std::int32_t getBrightness(platform::DisplayId id, float* brightness) override
    {
        std::lock_guard lock(mutex_);
        ++brightnessCalls_;
        const auto it = displays_.find(id);
        // A status set by the test wins over the general error: with callStatus_ 5 and the library
        // missing the answer is 5, with callStatus_ 0 it is -1. On failure *brightness is left
        // untouched.
        if (libraryMissing_ || symbolsMissing_ || callStatus_ != 0 || it == displays_.end() || !brightness)
            return callStatus_ != 0 ? callStatus_ : kErrorStatus;
        *brightness = it->second.brightness;
        return 0;
    }
    std::int32_t setBrightness(platform::DisplayId id, float brightness) override
    {
        std::lock_guard lock(mutex_);
        ++brightnessCalls_;
        const auto it = displays_.find(id);
        if (libraryMissing_ || symbolsMissing_ || callStatus_ != 0 || it == displays_.end())
            return callStatus_ != 0 ? callStatus_ : kErrorStatus;
        // Stored as given, without clamping: 1.5 reads back as 1.5.
        it->second.brightness = brightness;
        return 0;
    }

private:
    struct Display {
        bool builtin = false;
        float brightness = 0.5f;
    };

    mutable std::mutex mutex_;
    // Keeps the order in which displays were added; the map alone would sort them by id.
    std::vector<platform::DisplayId> order_;
    std::map<platform::DisplayId, Display> displays_;
    bool libraryMissing_ = false;
    bool symbolsMissing_ = false;
    std::int32_t callStatus_ = 0;
    int loadCalls_ = 0;
    int brightnessCalls_ = 0;
};
