#include "process_hardening.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>

#include <aclapi.h>

#include <vector>
#endif

namespace sepal {

#if defined(__linux__)

bool hardenProcess() {
    // Not dumpable also keeps other processes of the same user from attaching to read memory.
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCore;
}

#elif defined(_WIN32)

namespace {

// Ends the process at once, before Windows Error Reporting can collect a dump of it.
LONG WINAPI endWithoutReport(EXCEPTION_POINTERS *exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Windows' counterpart of not dumpable: the process's access list lets the user's other
// programs wait for it, ask its name and end it, but no longer read or write its memory, debug
// it or take its handles. An administrator's debug privilege still goes past it.
bool denyMemoryAccess() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!known)
        return false;
    const PSID sid = reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
    std::vector<BYTE> list(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    auto *acl = reinterpret_cast<ACL *>(list.data());
    return InitializeAcl(acl, DWORD(list.size()), ACL_REVISION) &&
           AddAccessAllowedAce(acl, ACL_REVISION,
                               SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                               sid) &&
           SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, acl, nullptr) == ERROR_SUCCESS;
}

} // namespace

bool hardenProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endWithoutReport);
    return denyMemoryAccess();
}

#else

bool hardenProcess() {
    return false;
}

#endif

} // namespace sepal
