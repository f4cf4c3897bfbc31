#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace sepal::win32 {

namespace {

bool leadsNowhere(FILE *stream) {
    const int descriptor = _fileno(stream);
    return descriptor < 0 || _get_osfhandle(descriptor) < 0;
}

} // namespace

bool ProcessConsole::attachToParent() {
    return AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
}

bool ProcessConsole::debuggerPresent() {
    return IsDebuggerPresent() != FALSE;
}

bool ProcessConsole::createOwn() {
    return AllocConsole() != FALSE;
}

void ProcessConsole::connectStandardStreams() {
    // Output redirected by the caller (a file or a pipe) stays where it is.
    FILE *reopened = nullptr;
    if (leadsNowhere(stdout)) {
        freopen_s(&reopened, "CONOUT$", "w", stdout);
    }
    if (leadsNowhere(stderr) && freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    // The C++ streams write through the reopened C streams from now on.
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

ConsoleOutcome setUpConsole(ConsoleApi &console) {
    if (console.attachToParent()) {
        console.connectStandardStreams();
        return ConsoleOutcome::parents;
    }
    if (console.debuggerPresent() && console.createOwn()) {
        console.connectStandardStreams();
        return ConsoleOutcome::own;
    }
    return ConsoleOutcome::none;
}

} // namespace sepal::win32
