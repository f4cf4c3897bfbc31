// Which messages to the main window send "lock" to the application.

#include "check.h"
#include "windows/win32/session_events.h"

#include <wtsapi32.h>

#include <vector>

using sepal::win32::requestsLock;

// Runs a table of window messages through requestsLock and compares each answer with the expected
// one, then checks that a real window can be registered for session notifications. The table needs
// no window, since requestsLock takes just the message and its WPARAM. The second case creates a
// window of the built-in STATIC class, as registration needs a live handle.
CHECK_CASE(session_and_power_events_that_lock) {
    struct Row {
        const char *name;
        UINT message;
        WPARAM event;
        bool locks;
    };
    // Event numbers overlap between messages, so the message has to be tested along with the
    // event: 7 locks as WTS_SESSION_LOCK but not as PBT_APMRESUMESUSPEND or under WM_ACTIVATE,
    // while 4 locks under both session and power messages but not under WM_SIZE.
    const std::vector<Row> rows = {
        {"console connect (1)", WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, false},
        {"console disconnect (2)", WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, true},
        {"remote connect (3)", WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT, false},
        {"remote disconnect (4)", WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT, true},
        {"logon (5)", WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, false},
        {"logoff (6)", WM_WTSSESSION_CHANGE, WTS_SESSION_LOGOFF, false},
        {"lock (7)", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, true},
        {"unlock (8)", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, false},
        {"remote control (9)", WM_WTSSESSION_CHANGE, WTS_SESSION_REMOTE_CONTROL, false},
        {"power: suspend (4)", WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        {"power: resume automatic (18)", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, false},
        {"power: resume suspend (7)", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false},
        {"power: status change (10)", WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, false},
        {"power: setting change (32787)", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, false},
        {"power: query suspend (0)", WM_POWERBROADCAST, 0, false},
        {"another message with 7", WM_ACTIVATE, 7, false},
        {"another message with 4", WM_SIZE, 4, false},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        CHECK_EQUAL(requestsLock(row.message, row.event), row.locks);
    }
}

CHECK_CASE(the_window_registers_for_its_sessions_notifications) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"sepal", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    {
        // The inner block ends this object's life before DestroyWindow, so its destructor runs
        // while the handle is still valid.
        const sepal::win32::SessionNotifications notifications(window);
        CHECK(notifications.registered());
    }
    DestroyWindow(window);
}
