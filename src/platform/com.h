// COM ownership: com_ptr holds one reference, cotaskmem_string owns a text a COM method handed out,
// com_apartment joins the thread to a single-threaded apartment. None of them throws.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/unique_handle.h"

namespace pimbel::platform {

template <typename T> class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    com_ptr(const com_ptr& other) noexcept : p_(other.p_) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~com_ptr() { reset(); }

    // Takes over a reference the caller already owns.
    static com_ptr attach(T* p) noexcept {
        com_ptr result;
        result.p_ = p;
        return result;
    }
    // Adds a reference of its own.
    static com_ptr share(T* p) noexcept {
        if (p != nullptr) {
            p->AddRef();
        }
        return attach(p);
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For methods that hand out a new reference through an out parameter.
    T** put() noexcept {
        reset();
        return &p_;
    }

    void reset() noexcept {
        if (T* old = std::exchange(p_, nullptr)) {
            old->Release();
        }
    }

    // Another interface of the same object, or empty; the interface type names its IID as `iid`.
    template <typename U> com_ptr<U> query() const noexcept {
        com_ptr<U> result;
        if (p_ != nullptr) {
            p_->QueryInterface(U::iid, reinterpret_cast<void**>(result.put()));
        }
        return result;
    }

private:
    T* p_ = nullptr;
};

using cotaskmem_string = unique_any<null_handle_traits<wchar_t*, &CoTaskMemFree>>;

// A copy of `text` in task memory, which the receiver frees; null when memory ran out.
wchar_t* cotaskmem_copy(const wchar_t* text) noexcept;

class com_apartment {
public:
    com_apartment() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    ~com_apartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    HRESULT result() const noexcept { return result_; }

private:
    HRESULT result_;
};

// The system's text for an HRESULT: Win32 errors wrapped in an HRESULT read as the plain error.
std::string hresult_text(HRESULT result);

} // namespace pimbel::platform
