#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

namespace sepal {

// Tells when the vault must lock: logind locks the login session this program runs in, that
// session stops being the active one (a switch of user or virtual terminal), or the computer is
// about to sleep (system bus); or the screen saver of one of the common desktops comes on
// (session bus).
class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    // Looks up this process's login session with logind, without blocking: the session the
    // process belongs to, else the user's graphical session.
    SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                       QObject *parent = nullptr);

    // Listens for the locking and deactivation of the logind session at `sessionPath`.
    void watchSession(const QString &sessionPath);

    // The session being watched, empty until one is known.
    QString watchedSession() const { return _sessionPath; }

signals:
    void lockRequested();

private slots:
    void _onSessionLock();
    void _onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                     const QStringList &invalidated);
    void _onPrepareForSleep(bool start);
    void _onScreenSaverActiveChanged(bool active);

private:
    void _findSession();
    void _findDisplaySession();
    void _callLogind(const QString &path, const QString &interface, const QString &method,
                     const QVariantList &arguments,
                     std::function<void(const QDBusMessage &)> onReply);

    QDBusConnection _systemBus;
    QDBusConnection _sessionBus;
    QString _sessionPath;
};

} // namespace sepal
