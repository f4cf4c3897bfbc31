#pragma once

#include <QtGlobal>

namespace sepal {

// While it lives, a toolkit that cannot reach any display (no DISPLAY or WAYLAND_DISPLAY, or a
// server that is gone) ends the program with one sentence and exit code 1, the code for "the
// window cannot be created", instead of aborting. The toolkit's messages meanwhile are held
// back and passed on when it has connected.
class DisplayGuard {
public:
    static constexpr int noDisplayExitCode = 1;

    DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
    ~DisplayGuard();
};

} // namespace sepal
