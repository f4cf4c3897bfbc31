/*
 * Joins one window to the application's system channel and to Qt's native message stream. Calls
 * from the application go through the method call handler: the argument becomes a plain value,
 * HostChannel answers it, and the answer becomes a MethodReply. The other way, the event filter
 * watches the window's messages, invokes "lock" on the channel and reapplies the title bar theme.
 * Both hooks hold this object's address, so the destructor takes them out again.
 */
#include "windows_host.h"

#include "core/messenger.h"
#include "core/system_bridge.h"
#include "win32/title_bar_theme.h"

#include <QCoreApplication>

namespace sepal {

namespace {

// Made anew for each use, so a handler set through one object must be removable through another.
MethodChannel hostEnd() {
    return MethodChannel(SystemBridge::channelName, ChannelSide::host);
}

win32::ChannelValue plainValue(const QVariant &argument) {
    switch (argument.typeId()) {
    case QMetaType::UnknownType:
        return std::monostate();
    case QMetaType::Bool:
        return argument.toBool();
    case QMetaType::Int:
        return static_cast<std::int32_t>(argument.toInt());
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(argument.toLongLong());
    case QMetaType::QString: {
        QByteArray utf8 = argument.toString().toUtf8();
        win32::ChannelText text(utf8.toStdString());
        utf8.fill('\0');
        return text;
    }
    default:
        return win32::OtherValue();
    }
}

MethodReply methodReply(const win32::ChannelReply &reply) {
    switch (reply.kind) {
    case win32::ChannelReply::Kind::success:
        return reply.value ? MethodReply::success(qint64{*reply.value}) : MethodReply::success();
    case win32::ChannelReply::Kind::error:
        return MethodReply::error(QString::fromStdString(reply.code),
                                  QString::fromStdString(reply.message));
    case win32::ChannelReply::Kind::notImplemented:
        break;
    }
    return MethodReply::notImplemented();
}

} // namespace

// _clipboard has to be declared before _channel, which keeps a reference to it.
WindowsHost::WindowsHost(HWND window)
    : _window(window), _channel(_clipboard, _window), _sessionNotifications(_window) {
    win32::applyTitleBarTheme(_window);
    hostEnd().setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
        // Named because the string view points into it until handle returns.
        const QByteArray method = call.method.toUtf8();
        co_return methodReply(_channel.handle(std::string_view(method.constData(), method.size()),
                                              plainValue(call.argument)));
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowsHost::~WindowsHost() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    hostEnd().setMethodCallHandler({});
}

bool WindowsHost::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    // Every message that reaches a window procedure of Qt's, sent or posted.
    if (eventType != "windows_generic_MSG") {
        return false;
    }
    const auto *msg = static_cast<const MSG *>(message);
    // Broadcasts such as WM_SETTINGCHANGE reach other top-level windows too; acting on those would
    // repeat the work.
    if (msg->hwnd != _window) {
        return false;
    }
    if (win32::requestsLock(msg->message, msg->wParam)) {
        // Not awaited: the filter has to return before Qt handles the message.
        hostEnd().invokeMethod(QStringLiteral("lock"));
    }
    if (win32::announcesThemeChange(msg->message, msg->lParam)) {
        win32::applyTitleBarTheme(_window);
    }
    // Qt goes on with every message as usual.
    return false;
}

} // namespace sepal
