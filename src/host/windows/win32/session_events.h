#pragma once

#include <windows.h>

namespace sepal::win32 {

// Whether a message to the main window means the vault must lock: the session was locked or
// disconnected from its console or remote connection, or the computer is about to suspend.
bool requestsLock(UINT message, WPARAM wParam);

// The main window's registration for the session-change notifications of its own session, for
// as long as this object lives.
class SessionNotifications {
public:
    explicit SessionNotifications(HWND window);
    SessionNotifications(const SessionNotifications &) = delete;
    SessionNotifications &operator=(const SessionNotifications &) = delete;
    ~SessionNotifications();

    bool registered() const { return _registered; }

private:
    HWND _window;
    bool _registered;
};

} // namespace sepal::win32
