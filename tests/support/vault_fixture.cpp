#include "vault_fixture.h"

#include <QFile>

namespace sepal::test {

KdfParams fastKdf() {
    return {64, 1, 1, randomBytes(16)};
}

ManualClock::ManualClock() : _now(*DateTime::fromText(QStringLiteral("2026-03-01T12:00:00.000"))) {}

VaultFixture::VaultFixture() : _controller(makeController()) {}

std::unique_ptr<VaultController> VaultFixture::makeController() {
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

} // namespace sepal::test
