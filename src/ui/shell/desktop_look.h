#pragma once

#include "ui/shell/theme.h"

#include <QObject>

#include <optional>

namespace sepal {

// What the screens learn from the desktop they run on. The host provides it for its platform;
// without one (tests, a platform the host does not know) the palette decides light or dark and
// windows may be translucent.
class DesktopLook : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The system's light or dark setting; none when it states none.
    virtual std::optional<Brightness> brightness() = 0;
    // Whether a window can show what lies behind it.
    virtual bool translucentWindows() { return true; }

signals:
    // The system's setting changed: brightness() tells the new one.
    void changed();
};

// The host's look, installed before the first screen and kept for the rest of the run; not owned.
void setDesktopLook(DesktopLook *look);
DesktopLook *desktopLook();

} // namespace sepal
