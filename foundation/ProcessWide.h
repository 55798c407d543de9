#pragma once

#include <atomic>
#include <utility>

namespace foundation {

// The one way a process-wide instance is reached: the owner keeps the object and the Installation that
// install() returns; get() answers the object while the installation lives, and null before and after.
// The installer never owns the object, so who destroys it, and when, stays with the code that made it.
// Only two instances are installed, because code that is never handed anything reaches them:
// - LocalizationManager, for localized(): the text lookup behind some seven hundred calls in every layer, free
//   functions and model code included, made from any thread, as the system's string lookup is.
// - LogManager, for the symbol catalogue's warnings: SymbolProvider::shared() is loaded on first use, from any
//   view's paint path, before or without any service.
// Everything else, views' locales included, is handed down by its owner through constructors or context structs.
// The symbol catalogue itself is no shared state but a constant of the program's own resources, loaded once: there
// is nothing for an owner to hand in or for a test to replace.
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

} // namespace foundation
