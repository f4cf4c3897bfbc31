#include "single_instance.h"

namespace sepal::win32 {

namespace {

struct Search {
    const wchar_t *property;
    HWND found;
};

BOOL CALLBACK checkWindow(HWND window, LPARAM searchAddress) {
    auto *search = reinterpret_cast<Search *>(searchAddress);
    if (GetPropW(window, search->property) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

SingleInstance::SingleInstance(std::wstring name)
    : _name(std::move(name)),
      _mutex(CreateMutexW(nullptr, FALSE, (L"Local\\" + _name + L".instance").c_str())),
      // Without a mutex there is no guard: run rather than refuse to start.
      _first(_mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) {}

SingleInstance::~SingleInstance() {
    if (_mutex != nullptr) {
        CloseHandle(_mutex);
    }
}

void SingleInstance::markWindow(HWND window) const {
    SetPropW(window, _name.c_str(), reinterpret_cast<HANDLE>(1));
}

HWND SingleInstance::_runningWindow() const {
    Search search{_name.c_str(), nullptr};
    EnumWindows(checkWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SingleInstance::bringRunningToFront(std::chrono::milliseconds patience) const {
    // The first start may still be on its way to creating its window.
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(patience.count());
    HWND window = _runningWindow();
    while (window == nullptr && GetTickCount64() < deadline) {
        Sleep(50);
        window = _runningWindow();
    }
    if (window == nullptr) {
        return false;
    }
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    // This process was just started by the user, so Windows lets it pass the foreground on.
    SetForegroundWindow(window);
    return true;
}

} // namespace sepal::win32
