#pragma once

// Looks at the system clipboard the way another program would, and writes to it as another
// program: the helper clipboard_writer.exe beside the test, started as its own process.

#include <windows.h>

#include <optional>
#include <string>

namespace probe {

// A hidden top-level window, the clipboard's owner in the tests.
class OwnerWindow {
public:
    OwnerWindow();
    OwnerWindow(const OwnerWindow &) = delete;
    OwnerWindow &operator=(const OwnerWindow &) = delete;
    ~OwnerWindow();

    HWND handle() const { return _window; }

private:
    HWND _window;
};

// The clipboard's Unicode text, or none when it holds none.
std::optional<std::wstring> text();

// The 32-bit value of the named format, or none when the clipboard does not hold it as 4 bytes.
std::optional<DWORD> namedValue(const wchar_t *formatName);

// How many formats the clipboard holds.
int formatCount();

// Another process puts `text` on the clipboard; false when it could not.
bool writeFromAnotherProgram(const std::wstring &text);

// Another process holds the clipboard open while this object lives.
class ClipboardHeldByAnotherProgram {
public:
    ClipboardHeldByAnotherProgram();
    ClipboardHeldByAnotherProgram(const ClipboardHeldByAnotherProgram &) = delete;
    ClipboardHeldByAnotherProgram &operator=(const ClipboardHeldByAnotherProgram &) = delete;
    ~ClipboardHeldByAnotherProgram();

    bool holding() const { return _holding; }

private:
    HANDLE _held;
    HANDLE _release;
    PROCESS_INFORMATION _process{};
    bool _holding = false;
};

} // namespace probe
