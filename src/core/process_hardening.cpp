#include "process_hardening.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>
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

} // namespace

bool hardenProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endWithoutReport);
    return true;
}

#else

bool hardenProcess() {
    return false;
}

#endif

} // namespace sepal
