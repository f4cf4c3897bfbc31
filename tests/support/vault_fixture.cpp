/*
 * Sets up vault controllers on one temporary directory, with cheap key derivation and a hand-moved
 * clock, and reads or rewrites the vault file behind their backs. payloadBytes and switchTouchIdOn
 * derive the key from the password themselves, so a vault file must exist first.
 */
#include "vault_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace sepal::test {

KdfParams fastKdf() {
    return {64, 1, 1, randomBytes(16)};
}

ManualClock::ManualClock() : _now(*DateTime::fromText(QStringLiteral("2026-03-01T12:00:00.000"))) {}

// makeController uses _dir and _clock, which are declared before _controller and so are already
// built.
VaultFixture::VaultFixture() : _controller(makeController()) {}

std::unique_ptr<VaultController> VaultFixture::makeController() {
    // The store's lambda owns a copy of the path, but the clock points into this fixture, so a
    // controller must not outlive it.
    const QString path = _dir.path();
    return std::make_unique<VaultController>(VaultControllerOptions{
        .store = VaultStore([path] { return path; }),
        .clock = _clock.clock(),
        .kdfFactory = fastKdf,
        .clearClipboard = {},
    });
}

QByteArray VaultFixture::vaultBytes() const {
    QFile file(vaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void VaultFixture::createVault(const QString &password) {
    awaitTask(_controller->init());
    awaitTask(_controller->create(password));
}

QByteArray VaultFixture::payloadBytes(const QString &password) const {
    const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(vaultBytes());
    const SecretKey key = VaultCrypto::deriveKeySync(password.toUtf8(), envelope.kdf);
    return VaultCrypto::open(key, envelope.sealed).toUtf8();
}

void VaultFixture::switchTouchIdOn(const QString &password, const QString &state) const {
    const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(vaultBytes());
    const SecretKey key = VaultCrypto::deriveKeySync(password.toUtf8(), envelope.kdf);
    QJsonObject payload =
        QJsonDocument::fromJson(VaultCrypto::open(key, envelope.sealed).toUtf8()).object();
    // Absent settings read as an empty object, so the insert still works.
    QJsonObject settings = payload.value(QStringLiteral("settings")).toObject();
    settings.insert(QStringLiteral("touchIdState"), state);
    payload.insert(QStringLiteral("settings"), settings);
    const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QFile file(vaultPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot rewrite the test vault");
    // The text is sealed under the same key, so the old kdf must stay beside it; a new salt would
    // derive another key.
    file.write(VaultEnvelope{envelope.kdf, VaultCrypto::seal(key, text)}.toJsonBytes());
}

} // namespace sepal::test
