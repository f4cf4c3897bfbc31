#pragma once

#include "temp_vault_dir.h"

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace sepal::test {

// A controller on a private directory, with tiny Argon2 parameters and a clock the test moves.
struct TestVault {
    TempVaultDir dir;
    DateTime now = DateTime::fromQDateTime(QDateTime::currentDateTime());
    std::unique_ptr<VaultController> controller;

    explicit TestVault(std::function<KdfParams()> kdf = quickKdf) {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        options.clock = [this] { return now; };
        options.kdfFactory = std::move(kdf);
        controller = std::make_unique<VaultController>(std::move(options));
    }

    static KdfParams quickKdf() {
        KdfParams params = KdfParams::generate();
        params.memoryKiB = 8;
        params.iterations = 1;
        return params;
    }

    // Slow enough (tens of milliseconds) that a screen is seen busy while a key is derived.
    static KdfParams slowKdf() {
        KdfParams params = KdfParams::generate();
        params.memoryKiB = 32 * 1024;
        params.iterations = 1;
        return params;
    }

    void init() { QCoro::waitFor(controller->init()); }

    // A vault that exists and is locked; with a PIN, quick unlock is possible afterwards.
    void createLocked(const QString &password, const QString &pin = {}) {
        init();
        QCoro::waitFor(controller->create(password));
        if (!pin.isEmpty())
            QCoro::waitFor(controller->setPin(pin));
        controller->lock();
    }
};

inline const QString goodPassword = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");

} // namespace sepal::test
