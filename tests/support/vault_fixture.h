#pragma once

#include "await_task.h"
#include "core/vault_controller.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

namespace sepal::test {

// Argon2id parameters small enough for tests (64 KiB, one pass) with a fresh 16-byte salt.
KdfParams fastKdf();

// A clock that stands still until a test moves it.
class ManualClock {
public:
    ManualClock();
    DateTime now() const { return _now; }
    void advance(qint64 usecs) { _now = _now.addUsecs(usecs); }
    Clock clock() {
        return [this] { return _now; };
    }

private:
    DateTime _now;
};

// A controller on a private directory, with fast key derivation and a manual clock.
class VaultFixture {
public:
    VaultFixture();
    QString directory() const { return _dir.path(); }
    QString vaultPath() const { return _dir.filePath(QStringLiteral("vault.tesk")); }
    QByteArray vaultBytes() const;

    // A new controller on the same directory, as after a restart.
    std::unique_ptr<VaultController> makeController();

    VaultController &controller() { return *_controller; }
    ManualClock &clock() { return _clock; }

    // Creates a vault with this password and leaves it unlocked.
    void createVault(const QString &password);

    // The decrypted payload of the file on disk.
    QByteArray payloadBytes(const QString &password) const;

    // Rewrites the file with biometric unlock switched on for `state`, as a host that offers a
    // switch for it would have left the vault.
    void switchTouchIdOn(const QString &password, const QString &state) const;

private:
    QTemporaryDir _dir;
    ManualClock _clock;
    std::unique_ptr<VaultController> _controller;
};

// Runs a coroutine to completion on the event loop and gives its result.
template <typename T> T await(QCoro::Task<T> &&task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<> &&task) {
    QCoro::waitFor(std::move(task));
}

} // namespace sepal::test
