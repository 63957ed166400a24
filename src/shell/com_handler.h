// COM handler objects around a C++ callable: what we hand the runtime for completions and events.
// Reference counting is thread-safe; an exception from the callable never reaches the runtime and
// is answered as E_FAIL.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <functional>
#include <utility>

#include "platform/com.h"
#include "shell/com_object.h"

namespace pimbel::shell {

template <typename Interface, typename Method> class ComHandler;

// Interface is one of the single-method handler interfaces; its Invoke gives the call's shape.
template <typename Interface, typename... Args>
class ComHandler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<ComHandler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)>, Interface> {
    using Base = ComObject<ComHandler, Interface>;

public:
    template <typename Fn> explicit ComHandler(Fn&& fn) : fn_(std::forward<Fn>(fn)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return fn_(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    // Only the last Release deletes it.
    friend Base;
    ~ComHandler() = default;

    std::function<HRESULT(Args...)> fn_;
};

// A new handler whose one reference the returned pointer owns; the runtime adds its own.
template <typename Interface, typename Fn> platform::com_ptr<Interface> make_handler(Fn&& fn) {
    using Handler = ComHandler<Interface, decltype(&Interface::Invoke)>;
    return platform::com_ptr<Interface>::attach(new Handler(std::forward<Fn>(fn)));
}

} // namespace pimbel::shell
