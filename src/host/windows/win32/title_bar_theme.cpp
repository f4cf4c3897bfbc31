/*
 * Reads the user's light or dark setting, derives the title bar's look from it and hands that to
 * the window manager. A failed read travels on as none, and the window is then left untouched.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

#include <cwchar>

namespace sepal::win32 {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, by number: older SDKs do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;

} // namespace

std::optional<DWORD> readAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme) {
    if (!appsUseLightTheme) {
        return std::nullopt;
    }
    return *appsUseLightTheme == 0;
}

void applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark) {
        return;
    }
    // The attribute is a 4-byte BOOL; a C++ bool would have the wrong size.
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &value, sizeof(value));
}

bool announcesThemeChange(UINT message, LPARAM lParam) {
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED) {
        return true;
    }
    // Of the two messages, only WM_SETTINGCHANGE carries a string here, possibly null, so the
    // message is tested before the pointer is read.
    const auto *area = reinterpret_cast<const wchar_t *>(lParam);
    return message == WM_SETTINGCHANGE && area && std::wcscmp(area, L"ImmersiveColorSet") == 0;
}

} // namespace sepal::win32
