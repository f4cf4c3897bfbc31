#pragma once

#include <QByteArray>

class QWidget;

namespace sepal {

// Brings `window` forward on an X11 desktop for the launch with `startupId` (the launcher's
// DESKTOP_STARTUP_ID): the id carries the time of the click, which window managers that
// prevent focus stealing want before they let a running window come forward, and the launch's
// busy cursor ends. Does nothing on another display server or without an id.
void activateForLaunch(QWidget &window, const QByteArray &startupId);

} // namespace sepal
