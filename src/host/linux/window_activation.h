#pragma once

#include <QByteArray>

class QWidget;

namespace sepal {

// Brings the running `window` forward for a later start of the program: restores it when
// minimised, raises and activates it. `launchToken` is that start's token from the desktop
// (Wayland's XDG_ACTIVATION_TOKEN or X11's DESKTOP_STARTUP_ID, may be empty): compositors and
// window managers that prevent focus stealing let a window come forward only with it, and on
// X11 it also ends the launch's busy cursor.
void bringToFront(QWidget &window, const QByteArray &launchToken);

} // namespace sepal
