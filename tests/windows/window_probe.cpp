// Drives the running sepal.exe from outside for scripts/windows-app-check: finds its main window
// by the mark its single-instance guard puts on it, posts messages to it and reads the
// clipboard. Prints its findings one per line; never prints the clipboard's text itself.
//   window_probe count                     the number of marked windows, shown or not
//   window_probe wait-shown <ms>           waits until the marked window is shown
//   window_probe post <message> <wparam>   posts a message (numbers) to the window
//   window_probe clipboard <file>          whether the clipboard's text is the UTF-8 text in
//                                          <file>, the value of each marker format, the number
//   window_probe copy <text>               puts text on the clipboard, as another program would
//   window_probe dark-title-bar            the window's immersive dark mode attribute, or the
//                                          value dwm_recorder.cpp noted where Windows keeps none
//   window_probe setting-change <area>     sends WM_SETTINGCHANGE naming <area>, as Windows does
//   window_probe close                     asks the window to close

#include <dwmapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const wchar_t mark[] = L"com.lumewright.sepal";

std::vector<HWND> markedWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            if (GetPropW(window, mark) != nullptr)
                reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND theWindow() {
    const std::vector<HWND> windows = markedWindows();
    if (windows.size() != 1) {
        std::printf("windows %zu\n", windows.size());
        std::exit(2);
    }
    return windows.front();
}

std::wstring wide(const std::string &utf8) {
    std::wstring text(utf8.size(), L'\0');
    text.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()),
                                                text.data(), int(text.size()))));
    return text;
}

bool clipboardTextIs(const std::wstring &expected) {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto *text = data ? static_cast<const wchar_t *>(GlobalLock(data)) : nullptr;
    if (text == nullptr)
        return false;
    const bool same = expected == text;
    GlobalUnlock(data);
    return same;
}

void printMarker(const wchar_t *name) {
    const UINT format = RegisterClipboardFormatW(name);
    HANDLE data = GetClipboardData(format);
    std::printf("%ls ", name);
    if (data == nullptr || GlobalSize(data) < sizeof(DWORD)) {
        std::printf("absent\n");
        return;
    }
    const auto *value = static_cast<const DWORD *>(GlobalLock(data));
    std::printf("%lu\n", static_cast<unsigned long>(*value));
    GlobalUnlock(data);
}

int readClipboard(const char *expectedFile) {
    std::ifstream file(expectedFile, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(file)), {});
    for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
        if (attempt == 50)
            return 1;
        Sleep(20);
    }
    std::printf("text %s\n", IsClipboardFormatAvailable(CF_UNICODETEXT)
                                 ? (clipboardTextIs(wide(expected)) ? "same" : "different")
                                 : "none");
    printMarker(L"ExcludeClipboardContentFromMonitorProcessing");
    printMarker(L"CanIncludeInClipboardHistory");
    printMarker(L"CanUploadToCloudClipboard");
    CloseClipboard();
    std::printf("sequence %lu\n", static_cast<unsigned long>(GetClipboardSequenceNumber()));
    return 0;
}

int copyText(const std::string &utf8) {
    const std::wstring text = wide(utf8);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (block == nullptr || !OpenClipboard(nullptr))
        return 1;
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    return set ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "count") {
        std::printf("windows %zu\n", markedWindows().size());
        return 0;
    }
    if (command == "wait-shown" && argc == 3) {
        const ULONGLONG deadline = GetTickCount64() + std::stoull(argv[2]);
        while (GetTickCount64() < deadline) {
            const std::vector<HWND> windows = markedWindows();
            if (windows.size() == 1 && IsWindowVisible(windows.front()))
                return 0;
            Sleep(100);
        }
        std::printf("windows %zu, not shown\n", markedWindows().size());
        return 1;
    }
    if (command == "post" && argc == 4) {
        return PostMessageW(theWindow(), UINT(std::stoul(argv[2])), WPARAM(std::stoull(argv[3])), 0)
                   ? 0
                   : 1;
    }
    if (command == "clipboard" && argc == 3)
        return readClipboard(argv[2]);
    if (command == "copy" && argc == 3)
        return copyText(argv[2]);
    if (command == "dark-title-bar") {
        const HWND window = theWindow();
        BOOL dark = FALSE;
        if (SUCCEEDED(DwmGetWindowAttribute(window, 20, &dark, sizeof dark))) {
            std::printf("dark %d\n", dark ? 1 : 0);
            return 0;
        }
        // 1 for light, 2 for dark.
        const auto noted = reinterpret_cast<INT_PTR>(
            GetPropW(window, L"com.lumewright.sepal.check.immersiveDarkMode"));
        if (noted == 0)
            std::printf("dark unknown\n");
        else
            std::printf("dark %d\n", noted == 2 ? 1 : 0);
        return 0;
    }
    if (command == "setting-change" && argc == 3) {
        const std::wstring area = wide(argv[2]);
        return SendMessageTimeoutW(theWindow(), WM_SETTINGCHANGE, 0,
                                   reinterpret_cast<LPARAM>(area.c_str()), SMTO_ABORTIFHUNG, 5000,
                                   nullptr) != 0
                   ? 0
                   : 1;
    }
    if (command == "close")
        return PostMessageW(theWindow(), WM_CLOSE, 0, 0) ? 0 : 1;
    std::fprintf(stderr, "window_probe: unknown command\n");
    return 64;
}
