/*
 * Turns a rectangle in logical pixels into physical ones at a monitor's DPI and places a window
 * there.
 */
#include "window_geometry.h"

#include <shellscalingapi.h>

namespace sepal::win32 {

namespace {

// At 120 DPI the factor is 1.25: 1120 becomes 1400, and 10 becomes 12, cut from 12.5.
int scaled(int logical, UINT dpi) {
    return static_cast<int>(logical * (static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI));
}

} // namespace

WindowRect physicalRect(WindowRect logical, UINT dpi) {
    return {scaled(logical.x, dpi), scaled(logical.y, dpi), scaled(logical.width, dpi),
            scaled(logical.height, dpi)};
}

UINT dpiNearest(POINT point) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return dpiX;
}

bool placeWindow(HWND window, WindowRect logical) {
    // The origin picks the monitor before scaling, as the scale is not known until then.
    const WindowRect rect = physicalRect(logical, dpiNearest({logical.x, logical.y}));
    return SetWindowPos(window, nullptr, rect.x, rect.y, rect.width, rect.height,
                        SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

} // namespace sepal::win32
