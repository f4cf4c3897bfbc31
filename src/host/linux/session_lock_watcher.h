#pragma once

#include <QDBusConnection>
#include <QObject>

namespace sepal {

// Tells when the vault must lock: logind locks this login session or the computer is about to
// sleep (system bus), or the screen saver comes on (session bus).
class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    // Looks up this process's login session with logind, without blocking.
    SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                       QObject *parent = nullptr);

    // Listens for logind's Lock signal of the session at `sessionPath`.
    void watchSession(const QString &sessionPath);

signals:
    void lockRequested();

private slots:
    void _onSessionLock();
    void _onPrepareForSleep(bool start);
    void _onScreenSaverActiveChanged(bool active);

private:
    void _findSession();

    QDBusConnection _systemBus;
    QDBusConnection _sessionBus;
};

} // namespace sepal
