// Another program for the clipboard tests. `clipboard_writer <text>` puts the text on the
// clipboard as Unicode text, the way an ordinary program copies, and exits with 0 when that
// worked. `clipboard_writer --hold` keeps the clipboard open until the test lets it go.

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>

namespace {

int hold(HWND owner) {
    HANDLE opened = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"sepal-test-clipboard-held");
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, L"sepal-test-clipboard-release");
    if (!opened || !release || !OpenClipboard(owner)) {
        return 5;
    }
    SetEvent(opened);
    WaitForSingleObject(release, 30000);
    CloseClipboard();
    return 0;
}

} // namespace

int main() {
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        return 2;
    }
    const std::size_t bytes = (std::wcslen(arguments[1]) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    // A clipboard opened without an owner window takes no data.
    HWND owner = CreateWindowExW(0, L"STATIC", L"writer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (std::wcscmp(arguments[1], L"--hold") == 0) {
        return hold(owner);
    }
    if (!block || !owner || !OpenClipboard(owner)) {
        return 3;
    }
    std::memcpy(GlobalLock(block), arguments[1], bytes);
    GlobalUnlock(block);
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    DestroyWindow(owner);
    LocalFree(arguments);
    return placed ? 0 : 4;
}
