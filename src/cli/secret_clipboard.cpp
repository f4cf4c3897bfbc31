#include "secret_clipboard.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QtGlobal>

#ifdef SEPAL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace sepal::cli {

namespace {

QMimeData *markedText(const QString &text) {
    auto *data = new QMimeData; // the clipboard takes ownership
    data->setText(text);
    // Clipboard managers (Klipper, and others that follow it) keep this out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return data;
}

#ifdef SEPAL_HAVE_XCB
bool x11Reachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}
#endif

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
bool waylandReachable() {
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QFileInfo::exists(display.startsWith(u'/') ? display : runtime + u'/' + display);
}
#endif

} // namespace

bool prepareDisplay() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // Chosen here, not by QT_QPA_PLATFORM: an offscreen platform has no clipboard to share, and
    // a display that cannot be reached would end the program inside Qt.
#ifdef SEPAL_HAVE_XCB
    if (x11Reachable()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
#endif
    if (waylandReachable()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    return false;
#endif
}

SecretClipboard::SecretClipboard(QClipboard *clipboard) : _clipboard(clipboard) {}

void SecretClipboard::copy(const QString &text) {
    QMimeData *data = markedText(text);
    _written = data;
    _clipboard->setMimeData(data, QClipboard::Clipboard);
}

bool SecretClipboard::holdsCopy() const {
    return _clipboard && _written && _clipboard->mimeData(QClipboard::Clipboard) == _written;
}

bool SecretClipboard::clearIfUnchanged() {
    if (!holdsCopy())
        return false;
    _clipboard->setMimeData(markedText(QString()), QClipboard::Clipboard);
    _written = nullptr;
    return true;
}

} // namespace sepal::cli
