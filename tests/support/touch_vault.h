#pragma once

#include "fake_system_host.h"
#include "vault_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace sepal::test {

// A locked vault whose biometric unlock is set up (as a host with a switch for it would have
// left it), on a host that serves the biometric methods.
struct TouchVault {
    static inline const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
    static inline const QString enrolled = QStringLiteral("fingerprints-1");

    FakeSystemHost host;
    VaultFixture fixture;
    std::unique_ptr<VaultController> vault;

    TouchVault() {
        host.serveBiometrics(enrolled);
        fixture.createVault(master);
        fixture.controller().lock();
        switchTouchIdOn();
        vault = fixture.makeController();
        awaitTask(vault->init());
        awaitTask(vault->unlock(master));
        vault->lock();
    }

    void switchTouchIdOn() {
        const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(fixture.vaultBytes());
        const SecretKey key = VaultCrypto::deriveKeySync(master.toUtf8(), envelope.kdf);
        QJsonObject payload =
            QJsonDocument::fromJson(VaultCrypto::open(key, envelope.sealed).toUtf8()).object();
        QJsonObject settings = payload.value(QStringLiteral("settings")).toObject();
        settings.insert(QStringLiteral("touchIdState"), enrolled);
        payload.insert(QStringLiteral("settings"), settings);
        const QString text =
            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        QFile file(fixture.vaultPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(VaultEnvelope{envelope.kdf, VaultCrypto::seal(key, text)}.toJsonBytes());
    }
};

} // namespace sepal::test
