#include "health.h"
#include "vault_controller.h"

namespace sepal {

HealthReport VaultController::health() {
    // _setEntries drops the cache, so an unchanged list is judged once.
    if (!_health)
        _health = std::make_shared<const HealthReport>(HealthReport::analyze(_entries, now()));
    return *_health;
}

} // namespace sepal
