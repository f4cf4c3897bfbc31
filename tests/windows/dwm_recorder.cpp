// A stand-in for dwmapi.dll, for scripts/windows-app-check: Wine keeps no window attribute, so
// the check runs sepal.exe from a copy of its folder with this DLL beside it. It answers as Wine's
// does and notes the last immersive dark mode value set on a window as a property of that
// window, where window_probe reads it. It exports what sepal.exe and the Qt DLLs import.

#include <windows.h>

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE.
constexpr DWORD immersiveDarkMode = 20;
const wchar_t noted[] = L"com.lumewright.sepal.check.immersiveDarkMode";

} // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    if (attribute == immersiveDarkMode && value != nullptr && size == sizeof(BOOL)) {
        // 1 for light, 2 for dark: a property of 0 is no property.
        const bool dark = *static_cast<const BOOL *>(value) != FALSE;
        SetPropW(window, noted, reinterpret_cast<HANDLE>(INT_PTR(dark ? 2 : 1)));
    }
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND, DWORD, PVOID, DWORD) {
    return E_NOTIMPL;
}

__declspec(dllexport) BOOL WINAPI DwmDefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT *) {
    return FALSE;
}

__declspec(dllexport) HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND, const void *) {
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DwmEnableBlurBehindWindow(HWND, const void *) {
    return S_OK;
}

} // extern "C"
