/*
 * Reads the system clipboard straight through the Win32 API, and starts a helper process to write
 * to it or to hold it open. Each reader opens the clipboard through a scope guard and copies the
 * data out before the guard closes it, so no caller keeps a handle the system owns. Both uses of
 * the helper share one launcher. The holding one also needs two named events, which must exist
 * before the process starts because the helper only opens them.
 */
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
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, leaving the bare file
    // name.
    return directory.substr(0, directory.find_last_of(L"\\/") + 1) + fileName;
}

bool startWriter(const std::wstring &argument, PROCESS_INFORMATION &process) {
    // The quotes keep a text with spaces as one argument, since the helper refuses any count but
    // two. The string is a local copy because CreateProcessW may write into the command line.
    std::wstring commandLine = L"clipboard_writer.exe \"" + argument + L"\"";
    const std::wstring program = besideThisProgram(L"clipboard_writer.exe");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process) != FALSE;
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

ClipboardHeldByAnotherProgram::ClipboardHeldByAnotherProgram()
    : _held(CreateEventW(nullptr, TRUE, FALSE, L"sepal-test-clipboard-held")),
      _release(CreateEventW(nullptr, TRUE, FALSE, L"sepal-test-clipboard-release")) {
    // The helper signals _held only after it has opened the clipboard, so a true result means it
    // is already taken.
    _holding =
        startWriter(L"--hold", _process) && WaitForSingleObject(_held, 30000) == WAIT_OBJECT_0;
}

ClipboardHeldByAnotherProgram::~ClipboardHeldByAnotherProgram() {
    // Signal before waiting: the helper keeps the clipboard until this event or its own 30 second
    // limit.
    SetEvent(_release);
    if (_process.hProcess) {
        WaitForSingleObject(_process.hProcess, 30000);
        CloseHandle(_process.hThread);
        CloseHandle(_process.hProcess);
    }
    CloseHandle(_release);
    CloseHandle(_held);
}

bool writeFromAnotherProgram(const std::wstring &text) {
    PROCESS_INFORMATION process{};
    if (!startWriter(text, process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 30000);
    // A helper still running after the wait reports STILL_ACTIVE, 259, which also counts as
    // failure.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
}

} // namespace probe
