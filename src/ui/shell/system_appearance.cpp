#include "ui/shell/system_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <functional>
#include <thread>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <future>
#endif

namespace sepal {

namespace {

#ifdef Q_OS_WIN
const wchar_t personalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

std::optional<Brightness> readAppsUseLightTheme() {
    const QSettings personalize(QStringLiteral("HKEY_CURRENT_USER\\") +
                                    QString::fromWCharArray(personalizeKey),
                                QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!light.isValid())
        return std::nullopt;
    return light.toInt() == 0 ? Brightness::dark : Brightness::light;
}

// Waits on a thread of its own until a value under the Personalize key changes, then runs
// `changed` on the UI thread. Windows announces a switch of "AppsUseLightTheme" only this way.
class PersonalizeWatch : public QObject {
public:
    PersonalizeWatch(QObject *parent, std::function<void()> changed) : QObject(parent) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, KEY_NOTIFY, &_key) !=
            ERROR_SUCCESS) {
            _key = nullptr;
            return;
        }
        _stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        _signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!_stop || !_signal)
            return;
        _thread = std::thread([this, changed = std::move(changed)] {
            const HANDLE handles[] = {_stop, _signal};
            while (RegNotifyChangeKeyValue(_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, _signal,
                                           TRUE) == ERROR_SUCCESS &&
                   WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
                QMetaObject::invokeMethod(this, changed, Qt::QueuedConnection);
        });
    }

    ~PersonalizeWatch() override {
        if (_thread.joinable()) {
            SetEvent(_stop);
            _thread.join();
        }
        if (_signal)
            CloseHandle(_signal);
        if (_stop)
            CloseHandle(_stop);
        if (_key)
            RegCloseKey(_key);
    }

private:
    HKEY _key = nullptr;
    HANDLE _stop = nullptr;
    HANDLE _signal = nullptr;
    std::thread _thread;
};
#else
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
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                       QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return fromColorScheme(reply.arguments().constFirst());
}

std::future<std::optional<Brightness>> &prepared() {
    static std::future<std::optional<Brightness>> answer;
    return answer;
}
#endif

} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent) {
    _brightness = fromPalette();
#ifdef Q_OS_WIN
    if (const auto fromRegistry = readAppsUseLightTheme()) {
        _brightness = *fromRegistry;
        _portalDecides = true;
    }
    new PersonalizeWatch(this, [this] {
        if (const auto fromRegistry = readAppsUseLightTheme()) {
            _portalDecides = true;
            update(*fromRegistry);
        }
    });
#else
    if (const auto fromPortal = prepared().valid() ? prepared().get() : readPortal()) {
        _brightness = *fromPortal;
        _portalDecides = true;
    }
    QDBusConnection::sessionBus().connect(
        portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
#endif
    QCoreApplication::instance()->installEventFilter(this);
}

void SystemAppearance::prepare() {
#ifndef Q_OS_WIN
    if (!prepared().valid())
        prepared() = std::async(std::launch::async, readPortal);
#endif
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
