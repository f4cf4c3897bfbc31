#pragma once

#include "core/vault_controller.h"

#include <QWidget>

namespace sepal {

// PIN, master password, update check and the lock that requires the master password.
class SecurityView : public QWidget {
    Q_OBJECT
public:
    explicit SecurityView(VaultController &controller, QWidget *parent = nullptr);

private:
    VaultController &_controller;
};

} // namespace sepal
