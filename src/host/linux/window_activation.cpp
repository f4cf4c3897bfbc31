#include "window_activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sepal {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// "..._TIME<server time>", as launchers write it; 0 when the id carries no time.
uint32_t launchTime(const QByteArray &startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    bool ok = false;
    const uint32_t time = at < 0 ? 0 : startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

void sendToRoot(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                xcb_atom_t type, uint8_t format, const void *data, uint32_t eventMask) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = format;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data8, data, sizeof event.data.data8);
    xcb_send_event(connection, 0, root, eventMask, reinterpret_cast<const char *>(&event));
}

// The startup-notification "remove" message, in 20-byte pieces ending with its zero byte.
void endLaunch(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
               const QByteArray &startupId) {
    QByteArray id = startupId;
    id.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + id + "\"" + '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        char piece[20] = {};
        std::memcpy(piece, message.constData() + offset,
                    size_t(std::min<qsizetype>(20, message.size() - offset)));
        sendToRoot(connection, root, window, offset == 0 ? begin : more, 8, piece,
                   XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}

// On X11 the startup id carries the time of the click that started the launch.
void activateForLaunch(QWidget &window, const QByteArray &startupId) {
    // Other platforms may offer the X11 interface without a connection behind it.
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
        x11->connection() == nullptr || startupId.isEmpty()) {
        return;
    }
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto id = xcb_window_t(window.winId());
    // Source 1: an application asks, with the time of the user's action.
    const uint32_t request[5] = {1, launchTime(startupId), 0, 0, 0};
    sendToRoot(connection, root, id, atom(connection, "_NET_ACTIVE_WINDOW"), 32, request,
               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    endLaunch(connection, root, id, startupId);
    xcb_flush(connection);
}

} // namespace

void bringToFront(QWidget &window, const QByteArray &launchToken) {
    // Qt hands the token in this variable to the Wayland compositor on the next activation.
    if (!launchToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        qputenv("XDG_ACTIVATION_TOKEN", launchToken);
    }
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    activateForLaunch(window, launchToken);
}

} // namespace sepal
