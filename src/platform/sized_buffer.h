// The one loop for system calls that negotiate a buffer size: call, and while the call says the
// buffer was too small, grow it and call again. The sizes the call answers are hints only (a value
// can grow between two calls), so the buffer at least doubles each round. Failure answers the
// call's system error code, or ERROR_INSUFFICIENT_BUFFER once the buffer would pass its limit.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/result.h"
#include "platform/system_error.h"

namespace pimbel::platform {

// What one call answered, counted in the buffer's elements.
struct SizedCall {
    enum class Kind { filled, too_small, failed };
    Kind kind;
    std::size_t size = 0;    // filled: the elements written; too_small: those asked for, 0 if untold
    std::uint32_t error = 0; // failed: the system error code

    static SizedCall filled(std::size_t written) { return {Kind::filled, written, 0}; }
    static SizedCall too_small(std::size_t wanted) { return {Kind::too_small, wanted, 0}; }
    static SizedCall failed(std::uint32_t code) { return {Kind::failed, 0, code}; }
};

// For calls that answer a length: 0 is a failure with the thread's last error, a length below the
// capacity is what was written, any other the size wanted (terminating NUL included) or, for calls
// that cut the text, the capacity itself.
inline SizedCall length_answer(DWORD length, std::size_t capacity) {
    if (length == 0) {
        return SizedCall::failed(last_error_code());
    }
    return length < capacity ? SizedCall::filled(length) : SizedCall::too_small(length);
}

// For calls that answer a status and report the size through a parameter (the registry's). The
// size must be read after the call has returned, not in the same expression as the call.
inline SizedCall status_answer(LSTATUS status, DWORD size) {
    if (status == ERROR_SUCCESS) {
        return SizedCall::filled(size);
    }
    return status == ERROR_MORE_DATA ? SizedCall::too_small(size) : SizedCall::failed(status);
}

// Calls `call(buffer)` until it fills the buffer and answers how many elements it wrote; the buffer
// keeps its grown size, so a caller that reads many items reuses it. The buffer starts at
// `first_size` elements when it is smaller.
template <typename Buffer, typename Call>
Result<std::size_t> fill_sized(Buffer& buffer, std::size_t first_size, Call&& call,
                               std::size_t max_size = std::numeric_limits<DWORD>::max()) {
    if (buffer.size() < first_size) {
        buffer.resize(first_size);
    }
    while (true) {
        const SizedCall answer = call(buffer);
        if (answer.kind == SizedCall::Kind::filled) {
            return answer.size;
        }
        if (answer.kind == SizedCall::Kind::failed) {
            return Failure{answer.error};
        }
        if (buffer.size() >= max_size) {
            return Failure{ERROR_INSUFFICIENT_BUFFER};
        }
        buffer.resize(std::min(max_size, std::max({answer.size, buffer.size() * 2, std::size_t{1}})));
    }
}

// fill_sized into a new buffer that ends at the elements written.
template <typename Buffer, typename Call>
Result<Buffer> read_sized(std::size_t first_size, Call&& call,
                          std::size_t max_size = std::numeric_limits<DWORD>::max()) {
    Buffer buffer;
    const Result<std::size_t> written = fill_sized(buffer, first_size, call, max_size);
    if (!written) {
        return Failure{written.error()};
    }
    buffer.resize(*written);
    return buffer;
}

} // namespace pimbel::platform
