#pragma once

#include "core/health.h"
#include "core/vault_controller.h"
#include "ui/shell/theme.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QListView;

namespace sepal {

class AppButton;
class FieldLabel;
class ThemedLabel;

namespace health_view_detail {
class FlaggedList;
class ScoreBar;
class ScoreLine;
class StatCard;
} // namespace health_view_detail

// The colour role of a health score: `danger` below 50, `warning` up to 79, `success` above.
QColor AppColors::*healthScoreRole(int score);

// The vault's health report and the breach check.
class HealthView : public QWidget {
    Q_OBJECT
public:
    HealthView(VaultController &controller, std::function<void(const QString &id)> openEntry,
               QWidget *parent = nullptr);

    // The parts a test drives and reads.
    QString scoreText() const;
    QColor scoreColor() const;
    AppButton *breachButton() const { return _breachButton; }
    // The count shown on an issue's card and its colour.
    ThemedLabel *statCount(Issue issue) const;
    // The three ends of the list part; only one is shown.
    ThemedLabel *noPasswordsText() const { return _noPasswords; }
    QWidget *allGoodRow() const { return _allGood; }
    FieldLabel *flaggedHeading() const { return _flaggedHeading; }
    QListView *flaggedList() const;
    // (done, total) of a check started here and still running.
    std::optional<std::pair<int, int>> progress() const { return _progress; }

private:
    void _refresh();
    void _refreshButton(const HealthReport &report);
    QCoro::Task<> _checkBreaches();

    VaultController &_controller;
    std::function<void(const QString &id)> _openEntry;
    std::optional<std::pair<int, int>> _progress;

    health_view_detail::ScoreLine *_score;
    AppButton *_breachButton;
    health_view_detail::ScoreBar *_bar;
    std::array<health_view_detail::StatCard *, 4> _cards{};
    ThemedLabel *_noPasswords;
    QWidget *_allGood;
    FieldLabel *_flaggedHeading;
    health_view_detail::FlaggedList *_list;
};

} // namespace sepal
