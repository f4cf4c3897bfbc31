#pragma once

#include "core/vault_controller.h"

#include <QWidget>

#include <functional>

namespace sepal {

// The right-hand pane of the home screen: one entry in full.
class EntryDetail : public QWidget {
    Q_OBJECT
public:
    EntryDetail(VaultController &controller, std::function<void()> onDeleted,
                QWidget *parent = nullptr);

    // The entry to show; a different id resets the reveal and history flags.
    void setEntry(const Entry &entry);

private:
    VaultController &_controller;
    std::function<void()> _onDeleted;
};

} // namespace sepal
