// A value behind a mutex that remembers a failed holder: a guard released while an exception
// unwinds marks the lock poisoned, and every later lock() throws PoisonedLock.
#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/command_error.h"

namespace pimbel::bridge {

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";

class PoisonedLock : public core::CommandError {
public:
    PoisonedLock() : core::CommandError(std::string(poisoned_lock_text)) {}
};

// Any exception that leaves a guard's scope poisons, a CommandError included: code that holds a
// guard decides its outcome first and fails only after the guard is gone.
template <typename T> class Guarded {
public:
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (std::uncaught_exceptions() > exceptions_at_lock_) {
                owner_.poisoned_ = true;
            }
        }

        T& operator*() const noexcept { return owner_.value_; }
        T* operator->() const noexcept { return &owner_.value_; }

    private:
        friend class Guarded;
        Guard(Guarded& owner, std::unique_lock<std::mutex> lock)
            : owner_(owner), lock_(std::move(lock)), exceptions_at_lock_(std::uncaught_exceptions()) {}

        Guarded& owner_;
        std::unique_lock<std::mutex> lock_; // released after the destructor body has run
        int exceptions_at_lock_;
    };

    Guarded() = default;
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Guard lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (poisoned_) {
            throw PoisonedLock();
        }
        return Guard(*this, std::move(lock));
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false; // read and written only with mutex_ held
    T value_{};
};

} // namespace pimbel::bridge
