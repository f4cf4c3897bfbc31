#pragma once

#include "xvfb_display.h"

#include <QString>

namespace sepal::bench {

// An X server of this run's own (Xvfb), on a display number that no other program uses. Empty
// display when Xvfb is not installed or did not start.
class XServer {
public:
    QString display() const { return _server.name(); }
    // Points this process's next QApplication at the server (QT_QPA_PLATFORM, DISPLAY); false
    // when there is none.
    bool useForThisProcess() const;

private:
    test::XvfbDisplay _server{QSize(1280, 800)};
};

} // namespace sepal::bench
