#pragma once

#include "fake_system_host.h"
#include "vault_fixture.h"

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
        fixture.switchTouchIdOn(master, enrolled);
        vault = fixture.makeController();
        awaitTask(vault->init());
        awaitTask(vault->unlock(master));
        vault->lock();
    }
};

} // namespace sepal::test
