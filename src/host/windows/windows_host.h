#pragma once

#include "win32/clipboard.h"
#include "win32/host_channel.h"
#include "win32/session_events.h"

#include <QAbstractNativeEventFilter>

namespace sepal {

// The Windows host's end of the system channel "tesk/system" and the main window's Win32 side,
// while this object lives: copySecret and clearSecret on the clipboard with the main window as
// owner, not implemented for every other method; "lock" to the application when the session is
// locked or disconnected or the computer is about to suspend; the title bar following the
// user's light or dark setting.
class WindowsHost : public QAbstractNativeEventFilter {
public:
    // `window` is the program's top-level window.
    explicit WindowsHost(HWND window);
    WindowsHost(const WindowsHost &) = delete;
    WindowsHost &operator=(const WindowsHost &) = delete;
    ~WindowsHost() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    HWND _window;
    win32::SystemClipboard _clipboard;
    win32::HostChannel _channel;
    win32::SessionNotifications _sessionNotifications;
};

} // namespace sepal
