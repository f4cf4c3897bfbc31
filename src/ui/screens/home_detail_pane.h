#pragma once

#include "core/vault_controller.h"
#include "ui/screens/entry_detail.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace sepal {

// The right-hand pane of the list sections: the displayed entry in full, or the empty detail
// (the first-entry invitation in an empty vault, else "Pilih entri").
class HomeDetailPane : public QWidget {
    Q_OBJECT
public:
    HomeDetailPane(VaultController &controller, std::function<void()> onDeleted,
                   QWidget *parent = nullptr);

    void showEntry(const std::optional<Entry> &entry, bool vaultIsEmpty);

    // Null while no entry is displayed.
    EntryDetail *detail() const;
    QWidget *emptyDetail() const { return _empty; }

signals:
    void addRequested();
    void importRequested();
    void editAccepted(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addDetail();

    VaultController &_controller;
    std::function<void()> _onDeleted;
    QStackedLayout *_stack;
    QWidget *_empty;
    QPointer<EntryDetail> _detail;
};

} // namespace sepal
