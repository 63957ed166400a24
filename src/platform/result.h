// A value or the reason it could not be had: the one answer of every helper below the command edge
// that can fail. The reason is the system error code unless the result names another type (a
// sentence for the user, a code with its text). Reading the side a result does not hold throws
// std::bad_variant_access. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace pimbel::platform {

// The failing side, spelled out at the return so that a value and a reason of the same type never
// mix: `return Failure{ERROR_INVALID_NAME};`.
template <typename E> struct Failure { E error; };
template <typename E> Failure(E) -> Failure<E>;

template <typename T, typename E = std::uint32_t> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Result(Failure<F> failure) : state_(std::in_place_index<1>, static_cast<E>(std::move(failure.error))) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// A step that answers nothing but whether it worked; `return {};` is success.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() noexcept = default;
    template <typename F> Result(Failure<F> failure) : error_(static_cast<E>(std::move(failure.error))) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    const E& error() const {
        if (!error_) {
            throw std::bad_variant_access();
        }
        return *error_;
    }

private:
    std::optional<E> error_;
};

} // namespace pimbel::platform
