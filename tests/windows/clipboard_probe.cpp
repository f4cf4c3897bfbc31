#include "clipboard_probe.h"

#include <cstring>

namespace probe {

namespace {

// The clipboard opened for reading, closed again at the end of the scope.
class OpenClipboardForReading {
public:
    OpenClipboardForReading() : _open(OpenClipboard(nullptr) != FALSE) {}
    ~OpenClipboardForReading() {
        if (_open) {
            CloseClipboard();
        }
    }
    explicit operator bool() const { return _open; }

private:
    bool _open;
};

std::wstring besideThisProgram(const wchar_t *fileName) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    return directory.substr(0, directory.find_last_of(L"\\/") + 1) + fileName;
}

} // namespace

OwnerWindow::OwnerWindow()
    : _window(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr)) {}

OwnerWindow::~OwnerWindow() {
    DestroyWindow(_window);
}

std::optional<std::wstring> text() {
    OpenClipboardForReading clipboard;
    if (!clipboard) {
        return std::nullopt;
    }
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto *characters = data ? static_cast<const wchar_t *>(GlobalLock(data)) : nullptr;
    if (!characters) {
        return std::nullopt;
    }
    std::wstring result(characters);
    GlobalUnlock(data);
    return result;
}

std::optional<DWORD> namedValue(const wchar_t *formatName) {
    const UINT format = RegisterClipboardFormatW(formatName);
    OpenClipboardForReading clipboard;
    if (!clipboard || !IsClipboardFormatAvailable(format)) {
        return std::nullopt;
    }
    HANDLE data = GetClipboardData(format);
    if (!data || GlobalSize(data) != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD value = 0;
    std::memcpy(&value, GlobalLock(data), sizeof(value));
    GlobalUnlock(data);
    return value;
}

int formatCount() {
    return CountClipboardFormats();
}

bool writeFromAnotherProgram(const std::wstring &text) {
    std::wstring commandLine = L"clipboard_writer.exe \"" + text + L"\"";
    const std::wstring program = besideThisProgram(L"clipboard_writer.exe");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
}

} // namespace probe
