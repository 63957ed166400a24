#include "uninstall/uninstall_job.h"

#include <optional>

#include "platform/system_error.h"

namespace pimbel::uninstall {

namespace {

// How often the job and the Uninstall entry are looked at when the port brings no message: the port
// wakes the wait at once for every process that ends, this only bounds a missed message.
constexpr DWORD poll_ms = 250;

std::optional<DWORD> active_processes(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) {
        return std::nullopt;
    }
    return info.ActiveProcesses;
}

} // namespace

platform::Result<UninstallJob> UninstallJob::create() {
    UninstallJob job;
    job.job_.reset(CreateJobObjectW(nullptr, nullptr));
    if (!job.job_) {
        return platform::Failure{platform::last_error_code()};
    }
    job.port_.reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    if (!job.port_) {
        return platform::Failure{platform::last_error_code()};
    }
    // A child started explicitly to break away (a browser showing a farewell page) may leave the job
    // rather than fail to start; every other child stays in it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job.job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        return platform::Failure{platform::last_error_code()};
    }
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job.job_.get();
    association.CompletionPort = job.port_.get();
    if (!SetInformationJobObject(job.job_.get(), JobObjectAssociateCompletionPortInformation, &association,
                                 sizeof association)) {
        return platform::Failure{platform::last_error_code()};
    }
    return job;
}

platform::Result<DWORD> UninstallJob::wait(HANDLE first, const std::function<bool()>& entry_gone,
                                           std::chrono::milliseconds grace) const {
    using clock = std::chrono::steady_clock;
    bool first_ended = false;
    std::optional<clock::time_point> grace_end;
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (GetQueuedCompletionStatus(port_.get(), &message, &key, &detail, poll_ms)) {
            if (key == reinterpret_cast<ULONG_PTR>(job_.get()) &&
                message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
                break;
            }
        } else if (detail == nullptr && GetLastError() != WAIT_TIMEOUT) {
            return platform::Failure{platform::last_error_code()};
        }
        if (!first_ended) {
            const DWORD state = WaitForSingleObject(first, 0);
            if (state == WAIT_FAILED) {
                return platform::Failure{platform::last_error_code()};
            }
            first_ended = state == WAIT_OBJECT_0;
        }
        const auto active = active_processes(job_.get());
        if (!active) {
            return platform::Failure{platform::last_error_code()};
        }
        if (*active == 0) {
            break;
        }
        if (first_ended && !grace_end && entry_gone()) {
            grace_end = clock::now() + grace;
        }
        if (grace_end && clock::now() >= *grace_end) {
            break;
        }
    }
    // The first process has ended once the job is empty; after the grace it ended before it began.
    if (WaitForSingleObject(first, INFINITE) != WAIT_OBJECT_0) {
        return platform::Failure{platform::last_error_code()};
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(first, &code)) {
        return platform::Failure{platform::last_error_code()};
    }
    return code;
}

} // namespace pimbel::uninstall
