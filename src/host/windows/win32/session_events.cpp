/*
 * Tells which window messages call for a lock, and keeps a window registered for the session
 * messages among them.
 */
#include "session_events.h"

#include <wtsapi32.h>

namespace sepal::win32 {

bool requestsLock(UINT message, WPARAM wParam) {
    switch (message) {
    // Arrives only at a window registered for it, as SessionNotifications does; wParam holds the
    // reason.
    case WM_WTSSESSION_CHANGE:
        return wParam == WTS_CONSOLE_DISCONNECT || wParam == WTS_REMOTE_DISCONNECT ||
               wParam == WTS_SESSION_LOCK;
    case WM_POWERBROADCAST:
        return wParam == PBT_APMSUSPEND;
    default:
        return false;
    }
}

SessionNotifications::SessionNotifications(HWND window)
    : _window(window),
      _registered(WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE) {}

SessionNotifications::~SessionNotifications() {
    if (_registered) {
        WTSUnRegisterSessionNotification(_window);
    }
}

} // namespace sepal::win32
