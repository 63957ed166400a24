// IUnknown for our own objects that implement one COM interface (and answer for the interfaces it
// extends, AlsoAnswers): thread-safe reference counting, and the object deletes itself when the last
// reference goes. Derived is the final class (CRTP), so no virtual destructor is added to the
// interface's table.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>

namespace pimbel::shell {

template <typename Derived, typename Interface, typename... AlsoAnswers> class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == Interface::iid || ((iid == AlsoAnswers::iid) || ...)) {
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
            delete static_cast<Derived*>(this);
        }
        return left;
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    std::atomic<ULONG> count_{1};
};

} // namespace pimbel::shell
