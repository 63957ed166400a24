#include "shell/environment_options.h"

#include "shell/com_object.h"

namespace pimbel::shell {

namespace {

HRESULT copy_out(const std::wstring& value, LPWSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = platform::cotaskmem_copy(value.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT copy_in(LPCWSTR value, std::wstring& into) {
    try {
        into = value != nullptr ? value : L"";
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

class EnvironmentOptions final : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions> {
public:
    explicit EnvironmentOptions(std::wstring target_version) : target_version_(std::move(target_version)) {}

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
    // Only the last Release deletes it.
    friend class ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions>;
    ~EnvironmentOptions() = default;

    std::wstring arguments_;
    std::wstring language_;
    std::wstring target_version_;
    BOOL allow_single_sign_on_ = FALSE;
};

} // namespace

platform::com_ptr<ICoreWebView2EnvironmentOptions>
make_environment_options(const std::wstring& target_browser_version) {
    return platform::com_ptr<ICoreWebView2EnvironmentOptions>::attach(
        new EnvironmentOptions(target_browser_version));
}

} // namespace pimbel::shell
