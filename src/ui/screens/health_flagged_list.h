#pragma once

#include "core/entry.h"
#include "core/health.h"
#include "ui/shell/theme.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace sepal::health_view_detail {

// One login that needs attention, as its row shows it.
struct FlaggedRow {
    QString id;
    QString title;
    QString username;
    IssueSet issues;
};

// The controller's entries that the report flags, most issues first; ties keep the list order.
QList<FlaggedRow> flaggedRows(const QList<Entry> &entries, const HealthReport &report);

// The pill colour of an issue: `warning` for an old password, `danger` for the others.
QColor AppColors::*issueRole(Issue issue);

enum FlaggedRole {
    entryIdRole = Qt::UserRole + 1,
    usernameRole,
    // The labels of the row's pills, in the order they are drawn.
    issueLabelsRole,
};

class FlaggedModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<FlaggedRow> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const FlaggedRow &rowAt(int row) const { return _rows[row]; }

private:
    QList<FlaggedRow> _rows;
};

// Draws a flagged row: avatar, title and username, the issue pills and a chevron; filled with
// `surface` under the pointer.
class FlaggedDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 58;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The flagged logins as one model/view list that is as tall as its rows: the view around it
// scrolls, and only the rows in sight are drawn. A click on a row opens its entry.
class FlaggedList : public QListView {
public:
    explicit FlaggedList(QWidget *parent);

    void setRows(QList<FlaggedRow> rows);
    void setOnOpen(std::function<void(const QString &id)> action) { _onOpen = std::move(action); }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    FlaggedModel _model;
    FlaggedDelegate _delegate;
    std::function<void(const QString &id)> _onOpen;
};

} // namespace sepal::health_view_detail
