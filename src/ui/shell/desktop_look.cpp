/*
 * Holds one process-wide pointer to the host's look, null until set.
 */
#include "ui/shell/desktop_look.h"

namespace sepal {

namespace {
DesktopLook *installed = nullptr;
} // namespace

// Null restores the state without a host.
void setDesktopLook(DesktopLook *look) {
    installed = look;
}

DesktopLook *desktopLook() {
    return installed;
}

} // namespace sepal
