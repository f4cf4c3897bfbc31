#pragma once

#include "core/vault_controller.h"

#include <QWidget>

#include <functional>

namespace sepal {

// The vault's health report and the breach check.
class HealthView : public QWidget {
    Q_OBJECT
public:
    HealthView(VaultController &controller, std::function<void(const QString &id)> openEntry,
               QWidget *parent = nullptr);

private:
    VaultController &_controller;
    std::function<void(const QString &id)> _openEntry;
};

} // namespace sepal
