// The main window's physical rectangle for the monitor's DPI. The pure scaling is checked at
// every common DPI; a real window is placed at whatever DPI Wine runs with, which the check run
// sets to 96, 144 and 192 in turn and passes as SEPAL_EXPECTED_DPI.

#include "check.h"
#include "windows/win32/window_geometry.h"

#include <cstdlib>
#include <ostream>
#include <vector>

using sepal::win32::mainWindowRect;
using sepal::win32::physicalRect;
using sepal::win32::WindowRect;

namespace sepal::win32 {

std::ostream &operator<<(std::ostream &stream, const WindowRect &rect) {
    return stream << rect.width << "x" << rect.height << " at (" << rect.x << ", " << rect.y << ")";
}

} // namespace sepal::win32

CHECK_CASE(the_main_window_scaled_for_each_dpi) {
    struct Row {
        const char *name;
        UINT dpi;
        WindowRect physical;
    };
    const std::vector<Row> rows = {
        {"100 %", 96, {10, 10, 1120, 720}},   {"125 %", 120, {12, 12, 1400, 900}},
        {"150 %", 144, {15, 15, 1680, 1080}}, {"175 %", 168, {17, 17, 1960, 1260}},
        {"200 %", 192, {20, 20, 2240, 1440}}, {"300 %", 288, {30, 30, 3360, 2160}},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        CHECK_EQUAL(physicalRect(mainWindowRect, row.dpi), row.physical);
    }
}

CHECK_CASE(scaling_truncates) {
    CHECK_EQUAL(physicalRect({1, 3, 5, 7}, 120), (WindowRect{1, 3, 6, 8}));
    CHECK_EQUAL(physicalRect({-10, -3, 1, 2}, 144), (WindowRect{-15, -4, 1, 3}));
}

CHECK_CASE(a_real_window_is_placed_at_the_monitors_dpi) {
    const char *expected = std::getenv("SEPAL_EXPECTED_DPI");
    CHECK(expected != nullptr);
    if (!expected) {
        return;
    }
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const UINT dpi = sepal::win32::dpiNearest({mainWindowRect.x, mainWindowRect.y});
    CHECK_EQUAL(dpi, static_cast<UINT>(std::atoi(expected)));

    const HWND window = CreateWindowExW(0, L"STATIC", L"sepal", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(sepal::win32::placeWindow(window, mainWindowRect));
    RECT placed{};
    GetWindowRect(window, &placed);
    const WindowRect actual{placed.left, placed.top, placed.right - placed.left,
                            placed.bottom - placed.top};
    CHECK_EQUAL(actual, physicalRect(mainWindowRect, dpi));
    DestroyWindow(window);
}
