// COM handler objects around a C++ callable: what we hand the runtime for completions and events.
// Reference counting is thread-safe; an exception from the callable never reaches the runtime and
// is answered as E_FAIL.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

#include "platform/com.h"

namespace pimbel::shell {

template <typename Interface, typename Method> class ComHandler;

// Interface is one of the single-method handler interfaces; its Invoke gives the call's shape.
template <typename Interface, typename... Args>
class ComHandler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
public:
    template <typename Fn> explicit ComHandler(Fn&& fn) : fn_(std::forward<Fn>(fn)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == Interface::iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return fn_(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    ~ComHandler() = default;

    std::function<HRESULT(Args...)> fn_;
    std::atomic<ULONG> count_{1};
};

// A new handler whose one reference the returned pointer owns; the runtime adds its own.
template <typename Interface, typename Fn> platform::com_ptr<Interface> make_handler(Fn&& fn) {
    using Handler = ComHandler<Interface, decltype(&Interface::Invoke)>;
    return platform::com_ptr<Interface>::attach(new Handler(std::forward<Fn>(fn)));
}

} // namespace pimbel::shell
