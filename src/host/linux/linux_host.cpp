/*
 * Joins the desktop to the application through one method channel: lock requests from the session
 * watcher go out as "lock", and clipboard calls come in and are passed to the clipboard host. Both
 * helpers are children of this object and end with it.
 */
#include "linux_host.h"

#include "clipboard_host.h"
#include "core/messenger.h"
#include "core/system_bridge.h"
#include "session_lock_watcher.h"

#include <QGuiApplication>

namespace sepal {

namespace {

// Built afresh for each use, so the handler is set and removed through different objects; name and
// side must therefore stay the same.
MethodChannel hostEnd() {
    return MethodChannel(SystemBridge::channelName, ChannelSide::host);
}

} // namespace

LinuxHost::LinuxHost(QClipboard *clipboard, QDBusConnection systemBus, QDBusConnection sessionBus,
                     QObject *parent)
    : QObject(parent), _clipboard(new ClipboardHost(clipboard, this)) {
    auto *watcher = new SessionLockWatcher(std::move(systemBus), std::move(sessionBus), this);
    connect(watcher, &SessionLockWatcher::lockRequested, this,
            [] { hostEnd().invokeMethod(QStringLiteral("lock")); });
    hostEnd().setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
        if (call.method == QLatin1String("copySecret")) {
            co_return _clipboard->copySecret(call.argument);
        }
        if (call.method == QLatin1String("clearSecret")) {
            co_return _clipboard->clearSecret(call.argument);
        }
        co_return MethodReply::notImplemented();
    });
}

LinuxHost::~LinuxHost() {
    // The handler captures this object, so it is removed before the clipboard host, a child, is
    // deleted by the base class.
    hostEnd().setMethodCallHandler({});
}

std::unique_ptr<LinuxHost> LinuxHost::create() {
    return std::make_unique<LinuxHost>(QGuiApplication::clipboard(), QDBusConnection::systemBus(),
                                       QDBusConnection::sessionBus());
}

} // namespace sepal
