#pragma once

#include "core/entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QWidget>

class QListView;

namespace sepal {

// The new logins of an import preview, one row each: title, then username.
class ImportPreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int usernameRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(QList<Entry> entries, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Entry> _entries;
};

// A bordered, scrolling list of those logins, at most 200 high. A model and a delegate, so a
// preview of thousands of rows costs no widget per row.
class ImportPreviewList : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    static constexpr int maxHeight = 200;

    ImportPreviewList(QList<Entry> entries, QWidget *parent = nullptr);

    QListView *view() const { return _view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QListView *_view;
};

} // namespace sepal
