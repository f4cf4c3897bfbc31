#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace sepal::win32 {

// At most one sepal per user session. The first start owns a named mutex and marks its main
// window with a window property of the same name; a later start finds that window, brings it to
// the front and ends. The system drops the mutex with the process, so a crashed run leaves
// nothing behind.
class SingleInstance {
public:
    // `name` tells sepal's instances apart from any other program's, e.g. its app id.
    explicit SingleInstance(std::wstring name);
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;
    ~SingleInstance();

    // True when no other process of this session holds the name.
    bool isFirst() const { return _first; }

    // Marks this process's main window for later starts to find.
    void markWindow(HWND window) const;

    // A later start: brings the running instance's window to the front, waiting up to
    // `patience` for it to exist. False when no window of it turned up.
    bool bringRunningToFront(std::chrono::milliseconds patience) const;

private:
    HWND _runningWindow() const;

    std::wstring _name;
    HANDLE _mutex;
    bool _first;
};

} // namespace sepal::win32
