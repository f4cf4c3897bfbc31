#include "vault_controller.h"

// Biometric unlock needs a host that wraps keys; until that logic exists, nothing is offered.
namespace sepal {

bool VaultController::canUseTouchId() const {
    return false;
}

bool VaultController::touchIdNeedsMaster() const {
    return false;
}

QCoro::Task<TouchIdResult> VaultController::unlockWithTouchId() {
    co_return TouchIdResult::unavailable;
}

QCoro::Task<> VaultController::_syncTouchId() {
    co_return;
}

QCoro::Task<> VaultController::_writeTouchBlob() {
    co_return;
}

QCoro::Task<> VaultController::_invalidateTouchId(QMap<QString, QString>) {
    co_return;
}

} // namespace sepal
