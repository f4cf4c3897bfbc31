// One sepal per session: a later start finds the first one's window and brings it forward.

#include "check.h"
#include "windows/win32/single_instance.h"

#include <string>

using sepal::win32::SingleInstance;
using namespace std::chrono_literals;

namespace {

// A name of this test run's own, so no running sepal and no other run is involved.
std::wstring testName(const wchar_t *what) {
    return L"sepal-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + what;
}

HWND makeWindow() {
    return CreateWindowExW(0, L"STATIC", L"sepal", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

CHECK_CASE(only_the_first_start_is_first_until_it_ends) {
    const std::wstring name = testName(L"first");
    {
        const SingleInstance first(name);
        CHECK(first.isFirst());
        const SingleInstance later(name);
        CHECK(!later.isFirst());
        CHECK(SingleInstance(testName(L"other")).isFirst());
    }
    CHECK(SingleInstance(name).isFirst());
}

CHECK_CASE(a_later_start_brings_the_marked_window_forward) {
    const std::wstring name = testName(L"window");
    const SingleInstance first(name);
    const HWND window = makeWindow();
    CHECK(window != nullptr);
    ShowWindow(window, SW_MINIMIZE);
    const HWND unmarked = makeWindow();

    const SingleInstance later(name);
    CHECK(!later.bringRunningToFront(100ms));
    first.markWindow(window);
    CHECK(later.bringRunningToFront(100ms));
    CHECK(!IsIconic(window));
    CHECK(GetForegroundWindow() == window);

    DestroyWindow(unmarked);
    DestroyWindow(window);
    CHECK(!later.bringRunningToFront(100ms));
}
