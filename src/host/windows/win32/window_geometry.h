#pragma once

#include <windows.h>

namespace sepal::win32 {

// A window's outer rectangle: its frame's top-left corner and its size.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect &) const = default;
};

// The main window in logical pixels, as 96 DPI draws them.
inline constexpr WindowRect mainWindowRect{10, 10, 1120, 720};

// `logical` in the physical pixels of a monitor at `dpi`: each number times dpi / 96, truncated.
WindowRect physicalRect(WindowRect logical, UINT dpi);

// The DPI of the monitor nearest to `point`; 96 when the system cannot tell.
UINT dpiNearest(POINT point);

// Moves and sizes `window` to `logical` scaled for the monitor nearest to its origin, without
// changing its z-order or activating it.
bool placeWindow(HWND window, WindowRect logical);

} // namespace sepal::win32
