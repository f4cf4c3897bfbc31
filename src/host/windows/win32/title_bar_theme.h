#pragma once

#include <windows.h>

#include <optional>

namespace sepal::win32 {

// The current user's "AppsUseLightTheme" under the Personalize key, or none when it cannot be
// read as a 32-bit value.
std::optional<DWORD> readAppsUseLightTheme();

// Whether the title bar is to be dark: for the value 0, yes; for any other value, no; when the
// value could not be read, none, and the title bar keeps the system's default look.
std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme);

// Gives `window`'s title bar the user's light or dark setting, read now.
void applyTitleBarTheme(HWND window);

// Whether a message to a top-level window says that the light or dark setting may have changed:
// the window manager's colourisation changed, or the user's colour setting was written.
bool announcesThemeChange(UINT message, LPARAM lParam);

} // namespace sepal::win32
