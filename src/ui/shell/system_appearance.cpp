#include "ui/shell/system_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

#include <optional>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace sepal {

namespace {

#ifndef Q_OS_WIN
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// A missing or slow portal must not hold up the first frame.
constexpr int portalTimeoutMs = 250;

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
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(portalService))
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, "Read");
    call << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return fromColorScheme(reply.arguments().constFirst());
}
#endif

} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent) {
    _brightness = fromPalette();
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                       "Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (light.isValid()) {
        _brightness = light.toInt() == 0 ? Brightness::dark : Brightness::light;
        _portalDecides = true;
    }
#else
    if (const auto fromPortal = readPortal()) {
        _brightness = *fromPortal;
        _portalDecides = true;
    }
    QDBusConnection::sessionBus().connect(
        portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
#endif
    QCoreApplication::instance()->installEventFilter(this);
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange && !_portalDecides)
        update(fromPalette());
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::onPortalSettingChanged(const QString &group, const QString &key,
                                              const QDBusVariant &value) {
#ifdef Q_OS_WIN
    Q_UNUSED(group);
    Q_UNUSED(key);
    Q_UNUSED(value);
#else
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    if (const auto brightness = fromColorScheme(value.variant())) {
        _portalDecides = true;
        update(*brightness);
    } else {
        _portalDecides = false;
        update(fromPalette());
    }
#endif
}

void SystemAppearance::update(Brightness brightness) {
    if (brightness == _brightness)
        return;
    _brightness = brightness;
    emit brightnessChanged(brightness);
}

Brightness SystemAppearance::fromPalette() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
                   palette.color(QPalette::WindowText).lightness()
               ? Brightness::dark
               : Brightness::light;
}

} // namespace sepal
