/*
 * Finds out whether the desktop prefers dark or light and whether windows can be translucent. The
 * preference is first read on a background thread; the first call of brightness() collects that
 * answer and subscribes to changes, and from then on the stored value is kept current by the
 * portal's signal. Translucency is asked of the X server anew on each call.
 */
#include "linux_look.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace sepal {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// A missing or slow portal must not hold up the first frame.
constexpr int portalTimeoutMs = 250;

// The portal's Read reply wraps its value in a variant within a variant, while the change signal
// carries one layer less; peeling in a loop serves both.
QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// 1 prefers dark, 2 prefers light, 0 states no preference.
std::optional<Brightness> fromColorScheme(const QVariant &value) {
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return Brightness::dark;
    if (scheme == 2)
        return Brightness::light;
    return std::nullopt;
}

std::optional<Brightness> readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked first because a call to a service that is not running could make the bus start it. A
    // portal that is not registered at this moment counts as no preference.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(portalService))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                       QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return fromColorScheme(reply.arguments().constFirst());
}

} // namespace

// The async policy forces a thread of its own; the blocking bus call would otherwise run only when
// the answer is collected. The function touches no member, so it can run while the object is still
// under construction.
LinuxLook::LinuxLook() : _firstAnswer(std::async(std::launch::async, readPortal)) {}

std::optional<Brightness> LinuxLook::brightness() {
    if (!_watching) {
        // Waits if the background read is still under way. A future gives its result only once, so
        // the flag must keep later calls from coming here.
        _brightness = _firstAnswer.get();
        _watching = true;
        QDBusConnection::sessionBus().connect(
            portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
            SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    }
    return _brightness;
}

void LinuxLook::onPortalSettingChanged(const QString &group, const QString &key,
                                       const QDBusVariant &value) {
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    // A change to "no preference" clears the stored value, and listeners are told of that as well.
    _brightness = fromColorScheme(value.variant());
    emit changed();
}

bool LinuxLook::translucentWindows() {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Only X11 can be without compositing, so other platforms answer true with no further
    // question.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return true;
    xcb_connection_t *connection = x11->connection();
    // By the window manager convention, a compositing manager owns this selection for screen 0.
    // The length passed below is 13, without the closing zero.
    const char name[] = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        &std::free);
    // The atom is looked up without being created, so none means that no client has ever named it
    // and no compositing manager runs.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace sepal
