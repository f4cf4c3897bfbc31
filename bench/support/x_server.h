#pragma once

#include <QString>

#include <sys/types.h>

namespace sepal::bench {

// An X server of this run's own (Xvfb), on the display number it picks itself, so that it never
// takes one that another program uses. Empty display when Xvfb is not installed or did not start.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    QString display() const { return _display; }
    // Points this process's next QApplication at the server (QT_QPA_PLATFORM, DISPLAY); false
    // when there is none.
    bool useForThisProcess() const;

private:
    pid_t _pid = -1;
    QString _display;
};

} // namespace sepal::bench
