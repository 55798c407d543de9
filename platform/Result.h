#pragma once

#include <utility>
#include <variant>

namespace platform {

// The outcome of an operation that can fail: a value of T, or an error of E.
// E is usually an enum or a small struct with a message. Reading the wrong side
// is a programming error and throws std::bad_variant_access.
template <typename T, typename E> class [[nodiscard]] Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const E& error() const { return std::get<1>(state_); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    template <std::size_t I, typename... A>
    explicit Result(std::in_place_index_t<I> i, A&&... a) : state_(i, std::forward<A>(a)...)
    {
    }

    std::variant<T, E> state_;
};

// A Result that carries no value on success.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    static Result success() { return Result(); }
    static Result failure(E error) { return Result(std::move(error)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return error_; }

private:
    Result() = default;
    explicit Result(E error) : failed_(true), error_(std::move(error)) {}

    bool failed_ = false;
    E error_{};
};

} // namespace platform
