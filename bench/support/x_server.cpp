/*
 * Selects Qt's xcb platform and the server's display, or leaves the environment untouched without
 * one.
 */
#include "x_server.h"

#include <QByteArray>

namespace sepal::bench {

bool XServer::useForThisProcess() const {
    if (display().isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display().toLocal8Bit());
    return true;
}

} // namespace sepal::bench
