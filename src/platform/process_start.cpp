#include "platform/process_start.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/system_error.h"

namespace pimbel::platform {

namespace {

// Inheritable copies of the given standard handles, each distinct handle copied once, and the
// list the child may inherit.
class InheritedHandles {
public:
    // Answers the error of a failed copy, 0 when all were made.
    std::uint32_t copy(const StandardHandles& given, StandardHandles& copies) {
        copies.input = copy_one(given.input);
        copies.output = copy_one(given.output);
        copies.error = copy_one(given.error);
        return error_;
    }

    const std::vector<HANDLE>& list() const noexcept { return list_; }

private:
    HANDLE copy_one(HANDLE source) {
        if (source == nullptr || source == INVALID_HANDLE_VALUE || error_ != 0) {
            return nullptr;
        }
        const auto known = std::find(sources_.begin(), sources_.end(), source);
        if (known != sources_.end()) {
            return list_[static_cast<std::size_t>(known - sources_.begin())];
        }
        unique_handle copy;
        const HANDLE self = GetCurrentProcess();
        if (!DuplicateHandle(self, source, self, copy.put(), 0, TRUE, DUPLICATE_SAME_ACCESS)) {
            error_ = last_error_code();
            return nullptr;
        }
        sources_.push_back(source);
        list_.push_back(copy.get());
        owned_.push_back(std::move(copy));
        return list_.back();
    }

    std::vector<HANDLE> sources_;
    std::vector<HANDLE> list_;
    std::vector<unique_handle> owned_;
    std::uint32_t error_ = 0;
};

// The attribute list that limits inheritance to the copies.
class HandleListAttribute {
public:
    std::uint32_t init(const std::vector<HANDLE>& handles) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<unsigned char[]>(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            storage_.reset();
            return last_error_code();
        }
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       const_cast<HANDLE*>(handles.data()), handles.size() * sizeof(HANDLE),
                                       nullptr, nullptr)) {
            return last_error_code();
        }
        return 0;
    }
    HandleListAttribute() = default;
    HandleListAttribute(const HandleListAttribute&) = delete;
    HandleListAttribute& operator=(const HandleListAttribute&) = delete;
    ~HandleListAttribute() {
        if (list_ != nullptr) {
            DeleteProcThreadAttributeList(list_);
        }
    }

    LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list_; }

private:
    std::unique_ptr<unsigned char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

} // namespace

Result<StartedProcess> start_process(const ProcessStart& start) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    DWORD flags = start.flags;
    if (start.suspended || start.job != nullptr) {
        flags |= CREATE_SUSPENDED;
    }

    InheritedHandles inherited;
    HandleListAttribute attribute;
    if (start.std_handles) {
        StandardHandles copies;
        if (const std::uint32_t error = inherited.copy(*start.std_handles, copies)) {
            return Failure{error};
        }
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = copies.input;
        startup.StartupInfo.hStdOutput = copies.output;
        startup.StartupInfo.hStdError = copies.error;
        if (!inherited.list().empty()) {
            if (const std::uint32_t error = attribute.init(inherited.list())) {
                return Failure{error};
            }
            startup.lpAttributeList = attribute.get();
            startup.StartupInfo.cb = sizeof startup;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }

    // CreateProcessW may write into the command line.
    std::wstring line = start.command_line;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(start.application.empty() ? nullptr : start.application.c_str(), line.data(), nullptr,
                        nullptr, inherited.list().empty() ? FALSE : TRUE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &info)) {
        return Failure{last_error_code()};
    }
    // Wine answers the start of a Unix program with no process handle, and with a thread handle and
    // ids it never wrote: stale stack memory that may hold the value of a handle still in use here.
    // Without a process handle nothing else of the answer is taken, so nothing of ours is closed.
    if (info.hProcess == nullptr) {
        info.hThread = nullptr;
        info.dwProcessId = 0;
    }
    StartedProcess started{unique_handle(info.hProcess), unique_handle(info.hThread), info.dwProcessId};

    if (start.job != nullptr && !AssignProcessToJobObject(start.job, started.process.get())) {
        const std::uint32_t error = last_error_code();
        TerminateProcess(started.process.get(), error);
        return Failure{error};
    }
    if (start.job != nullptr && !start.suspended &&
        ResumeThread(started.thread.get()) == static_cast<DWORD>(-1)) {
        const std::uint32_t error = last_error_code();
        TerminateProcess(started.process.get(), error);
        return Failure{error};
    }
    return started;
}

} // namespace pimbel::platform
