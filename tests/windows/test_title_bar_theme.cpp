// The title bar's light or dark choice from the user's "AppsUseLightTheme", written into this
// test's own registry (Wine's throw-away prefix; on Windows the user's value is put back).

#include "check.h"
#include "windows/win32/title_bar_theme.h"

#include <optional>
#include <vector>

using sepal::win32::announcesThemeChange;
using sepal::win32::darkTitleBarFor;
using sepal::win32::readAppsUseLightTheme;

namespace {

// Checks the path from the registry value to the title bar's choice, then which messages count as
// a theme change. The first case stores the value in each form, reads it back through
// readAppsUseLightTheme and hands the result to darkTitleBarFor. It changes the current user's
// real key, so the value found at the start is kept and written back after the last row.
const wchar_t *const personalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// How the value is stored for a row: as a number, as text, or not at all.
enum class Stored { dword, text, missing };

// Deletes first, so nothing from the previous row survives and Stored::missing needs no branch of
// its own. The value parameter counts only for Stored::dword.
void store(Stored how, DWORD value) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
    if (how == Stored::dword) {
        RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_DWORD, &value,
                        sizeof(value));
    } else if (how == Stored::text) {
        // With its terminator this text takes 4 bytes, the same as a DWORD, so only the registry
        // type tells the two apart.
        const wchar_t text[] = L"0";
        RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_SZ, text,
                        sizeof(text));
    }
}

} // namespace

CHECK_CASE(the_title_bar_follows_apps_use_light_theme) {
    struct Row {
        const char *name;
        Stored how;
        DWORD value;
        std::optional<bool> dark;
    };
    // An empty optional means no choice, which differs from false, meaning light.
    const std::vector<Row> rows = {
        {"0: dark", Stored::dword, 0, true},
        {"1: light", Stored::dword, 1, false},
        {"another number: light", Stored::dword, 2, false},
        {"missing: unchanged", Stored::missing, 0, std::nullopt},
        {"not a number: unchanged", Stored::text, 0, std::nullopt},
    };
    // Must come before the loop, whose first store deletes the value.
    const std::optional<DWORD> usersValue = readAppsUseLightTheme();
    for (const Row &row : rows) {
        check::Row scope(row.name);
        store(row.how, row.value);
        CHECK(darkTitleBarFor(readAppsUseLightTheme()) == row.dark);
    }
    // With no number read at the start, this just deletes, which also clears the last row's text.
    store(usersValue ? Stored::dword : Stored::missing, usersValue.value_or(0));
}

CHECK_CASE(messages_that_announce_a_theme_change) {
    struct Row {
        const char *name;
        UINT message;
        const wchar_t *area;
        bool announces;
    };
    // The area name matters only for WM_SETTINGCHANGE, where it may be null.
    const std::vector<Row> rows = {
        {"colourisation changed", WM_DWMCOLORIZATIONCOLORCHANGED, nullptr, true},
        {"colour setting written", WM_SETTINGCHANGE, L"ImmersiveColorSet", true},
        {"another setting", WM_SETTINGCHANGE, L"intl", false},
        {"a setting without a name", WM_SETTINGCHANGE, nullptr, false},
        {"another message", WM_SIZE, L"ImmersiveColorSet", false},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        CHECK_EQUAL(announcesThemeChange(row.message, reinterpret_cast<LPARAM>(row.area)),
                    row.announces);
    }
}
