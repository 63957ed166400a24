/*
 * Gives the web view runtime an environment options object that stores each property it is handed
 * and returns copies of them. The returned com_ptr owns the object's single starting reference.
 * References are counted atomically, and the object deletes itself when the count reaches zero.
 * Only the target browser version is set when the object is made; the other strings start empty
 * and single sign-on starts off.
 */
#include "shell/environment_options.h"

#include <atomic>

namespace pimbel::shell {

namespace {

// Each getter gives the caller a fresh copy of the stored text; a null copy is answered as
// E_OUTOFMEMORY.
HRESULT copy_out(const std::wstring& value, LPWSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = platform::cotaskmem_copy(value.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A null input is stored as an empty string; a failed allocation is caught here, so no exception
// crosses the COM boundary.
HRESULT copy_in(LPCWSTR value, std::wstring& into) {
    try {
        into = value != nullptr ? value : L"";
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    explicit EnvironmentOptions(std::wstring target_version) : target_version_(std::move(target_version)) {}

    // Answers only for IUnknown and the options interface, both through the same pointer, and adds
    // a reference for the caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == ICoreWebView2EnvironmentOptions::iid) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    // Returns the count after the decrement; once it is 0 the object is already gone.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return copy_out(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return copy_in(value, arguments_);
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return copy_in(value, language_); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return copy_out(target_version_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return copy_in(value, target_version_);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) {
            return E_POINTER;
        }
        *allow = allow_single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        allow_single_sign_on_ = allow;
        return S_OK;
    }

private:
    // The destructor is private so that only Release can delete the object.
    ~EnvironmentOptions() = default;

    std::atomic<ULONG> count_{1};
    std::wstring arguments_;
    std::wstring language_;
    std::wstring target_version_;
    BOOL allow_single_sign_on_ = FALSE;
};

} // namespace

platform::com_ptr<ICoreWebView2EnvironmentOptions>
make_environment_options(const std::wstring& target_browser_version) {
    // attach adopts the starting count of 1 without adding another reference.
    return platform::com_ptr<ICoreWebView2EnvironmentOptions>::attach(
        new EnvironmentOptions(target_browser_version));
}

} // namespace pimbel::shell
