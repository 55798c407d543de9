#pragma once

#include <atomic>
#include <utility>

// The one way a process-wide instance is reached: the owner keeps the object and the Installation that
// install() returns; get() answers the object while the installation lives, and null before and after.
// The installer never owns the object, so who destroys it, and when, stays with the code that made it.
// Only what many layers reach without being handed it is installed (the logger, the language); every
// other service is handed down through constructors.
//
// get() may be called from any thread. install() and the end of an installation belong to start-up and
// shutdown, when no other thread uses the instance; the object must outlive its installation.
template <typename T> class ProcessWide {
public:
    class [[nodiscard]] Installation {
    public:
        Installation() = default;
        ~Installation() { reset(); }
        Installation(Installation&& other) noexcept : instance_(std::exchange(other.instance_, nullptr)) {}
        Installation& operator=(Installation&& other) noexcept
        {
            if (this != &other) {
                reset();
                instance_ = std::exchange(other.instance_, nullptr);
            }
            return *this;
        }
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

        // Uninstalls now, when this installation's instance is still the installed one.
        void reset()
        {
            if (T* mine = std::exchange(instance_, nullptr)) slot().compare_exchange_strong(mine, nullptr);
        }

    private:
        friend class ProcessWide;
        explicit Installation(T* instance) : instance_(instance) {}
        T* instance_ = nullptr;
    };

    // Installs instance in place of any earlier one; the earlier installation then ends without effect.
    static Installation install(T& instance)
    {
        slot().store(&instance);
        return Installation(&instance);
    }
    static T* get() { return slot().load(); }

private:
    static std::atomic<T*>& slot()
    {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
};
