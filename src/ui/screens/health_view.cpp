/*
 * Shows the vault's health report as one page: a painted score with its bar, a count for each
 * issue, and below them a short text or the list of flagged logins. `_refresh` runs at the end of
 * the constructor and on the controller's `changed`; it takes one report and hands it to all the
 * parts, so they agree with each other. The breach check is a coroutine whose state is
 * `_progress`, from which `_refreshButton` derives the button's label and spinner. The check can
 * outlast the page, so the code that runs after a wait tests a guarded pointer before it touches a
 * member.
 */
#include "ui/screens/health_view.h"

#include "ui/screens/health_flagged_list.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/app_button.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/controls/page_heading.h"
#include "ui/controls/role_icon.h"
#include "ui/controls/scroll_page.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace sepal {

// Returns a pointer to a member instead of a colour, so a caller applies it to the `AppColors` it
// reads while painting and no stale colour is kept. The first match wins: 49 is `danger`, 50 fails
// that test and becomes `warning`, and 80 falls through to `success`.
QColor AppColors::*healthScoreRole(int score) {
    if (score < 50)
        return &AppColors::danger;
    if (score < 80)
        return &AppColors::warning;
    return &AppColors::success;
}

namespace health_view_detail {

namespace {
// The cards from left to right. `statCount` finds a card by the numeric value of its issue, not by
// searching here, so this order must match the enumerator values, counted from 0.
constexpr std::array<Issue, 4> cardIssues{Issue::weak, Issue::reused, Issue::old, Issue::breached};
} // namespace

// The score in very large type and "/ 100" beside it, both on one baseline.
class ScoreLine : public QWidget {
public:
    static constexpr int scoreSize = tokens::textScore;
    static constexpr int suffixSize = tokens::textSection;

    explicit ScoreLine(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Goes through the setter so that the accessible text exists before the first report
        // arrives.
        setScore(_score);
    }

    void setScore(int score) {
        _score = score;
        // Painted digits are read as a sentence, not as a bare number beside "/ 100".
        setAccessibleText(this, QAccessible::StaticText,
                          QStringLiteral("Skor kesehatan %1 dari 100").arg(score));
        // The fixed size policy makes the layout use `sizeHint` as it is, and that depends on the
        // digits: going from 100 to 99 drops one. Without this call the row would keep the old
        // width.
        updateGeometry();
        update();
    }
    QString text() const { return QString::number(_score); }
    QColor color() const { return AppColors::of(this).*healthScoreRole(_score); }

    QSize sizeHint() const override {
        const QFontMetrics big(bigFont());
        const QFontMetrics small(smallFont());
        // Digits have no descent, so the box ends just under the baseline and the row's other
        // controls line up with the digits' foot.
        return {big.horizontalAdvance(text()) + gap + small.horizontalAdvance(suffix()),
                big.ascent() + 2};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetrics big(bigFont());
        // `drawText` with a point takes y as the baseline, not the top. Both texts use the big
        // font's ascent, which puts the small suffix on the foot of the digits.
        const int baseline = big.ascent();
        painter.setFont(bigFont());
        painter.setPen(color());
        painter.drawText(0, baseline, text());
        painter.setFont(smallFont());
        painter.setPen(AppColors::of(this).textFaint);
        // The same sum as in `sizeHint`; a change to the gap or the fonts must reach both, or the
        // suffix is cut off.
        painter.drawText(big.horizontalAdvance(text()) + gap, baseline, suffix());
    }

private:
    static constexpr int gap = tokens::space6;
    static QFont bigFont() { return uiFont(scoreSize, QFont::Bold); }
    static QFont smallFont() { return uiFont(suffixSize); }
    static QString suffix() { return QStringLiteral("/ 100"); }

    int _score = 100;
};

// A thin bar filled to score / 100 in the score's colour, on a `border` track.
class ScoreBar : public QWidget {
public:
    explicit ScoreBar(QWidget *parent) : QWidget(parent) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setScore(int score) {
        _score = score;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        // Half the height, so the 6 pixel bar gets fully round ends with a radius of 3.
        const qreal radius = height() / 2.0;
        paintBox(painter, rect(), {.fill = colors.border, .radius = radius});
        // A score of 0 leaves the bare track. Otherwise the width is a fraction of the whole: 45
        // on a bar 400 wide fills 180, and dividing by 100.0 keeps the part of a pixel that
        // integers would drop.
        if (_score > 0)
            paintBox(painter, QRectF(0, 0, width() * _score / 100.0, height()),
                     {.fill = colors.*healthScoreRole(_score), .radius = radius});
    }

private:
    int _score = 100;
};

// A rounded outlined box: how many logins have one issue, and the issue's label.
class StatCard : public QWidget {
public:
    StatCard(Issue issue, QWidget *parent)
        : QWidget(parent), _issue(issue),
          _count(new ThemedLabel(QStringLiteral("0"), &AppColors::textFaint, tokens::textStat, this,
                                 QFont::DemiBold)) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(tokens::space16, tokens::space14, tokens::space16,
                                   tokens::space14);
        column->setSpacing(tokens::space2);
        column->addWidget(_count);
        auto *label =
            new ThemedLabel(issueLabel(issue), &AppColors::textMuted, tokens::textSmall, this);
        label->setWordWrap(true);
        column->addWidget(label);
        // The cards share one row and its height. When a neighbour's label wraps to a second line,
        // the stretch takes up the spare height here, so number and label stay at the top.
        column->addStretch(1);
    }

    void setCount(int count) {
        _count->setText(QString::number(count));
        // A zero is faint so that it does not read as a problem; the issue's own colour comes back
        // with the first affected login.
        if (count == 0)
            _count->setRole(&AppColors::textFaint);
        else
            _count->setRole(issueRole(_issue));
    }
    ThemedLabel *countLabel() const { return _count; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintBox(painter, rect(), {.border = AppColors::of(this).border});
    }

private:
    Issue _issue;
    ThemedLabel *_count;
};

} // namespace health_view_detail

using namespace health_view_detail;

// The controller is held by reference and must outlive the view. `openEntry` may be empty; a click
// on a row then does nothing.
HealthView::HealthView(VaultController &controller,
                       std::function<void(const QString &id)> openEntry, QWidget *parent)
    : QWidget(parent), _controller(controller), _openEntry(std::move(openEntry)) {
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(720);
    auto *page = new ScrollPage(
        columnWidget, QMargins(tokens::space32, tokens::space40, tokens::space32, tokens::space40),
        ColumnPlacement::centred, {}, this);
    page->fill(this);
    QVBoxLayout *column = page->column();

    addPageHeading(column, columnWidget, QStringLiteral("Kesehatan vault"),
                   QStringLiteral("Perbaiki dari yang paling berisiko. Beberapa akun per minggu "
                                  "sudah cukup."),
                   tokens::space6);
    column->addSpacing(tokens::space20);

    auto *scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(tokens::space12);
    _score = new ScoreLine(columnWidget);
    _breachButton = new AppButton(QString(), ButtonKind::secondary, columnWidget);
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its handle.
    connect(_breachButton, &AppButton::clicked, this, [this] { _checkBreaches(); });
    _breachButton->setIcon(QStringLiteral("globe-search"));
    scoreRow->addWidget(_score, 0, Qt::AlignBottom);
    scoreRow->addStretch(1);
    scoreRow->addWidget(_breachButton, 0, Qt::AlignBottom);
    column->addLayout(scoreRow);
    column->addSpacing(tokens::space14);
    _bar = new ScoreBar(columnWidget);
    column->addWidget(_bar);
    column->addSpacing(tokens::space12);
    auto *note = new ThemedLabel(
        QStringLiteral("Cek kebocoran memakai Have I Been Pwned. Hanya 5 karakter awal hash "
                       "SHA-1 yang dikirim; password tidak pernah meninggalkan perangkat ini."),
        &AppColors::textFaint, tokens::textSmall, columnWidget);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(tokens::space24);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(tokens::space12);
    // `_cards[i]` belongs to `cardIssues[i]`, and `_refresh` relies on the same pairing. The equal
    // stretch factors share out the width evenly.
    for (std::size_t i = 0; i < cardIssues.size(); ++i) {
        _cards[i] = new StatCard(cardIssues[i], columnWidget);
        cards->addWidget(_cards[i], 1);
    }
    column->addLayout(cards);
    column->addSpacing(tokens::space32);

    _noPasswords = new ThemedLabel(QStringLiteral("Belum ada password di vault."),
                                   &AppColors::textMuted, tokens::textBody, columnWidget);
    column->addWidget(_noPasswords);

    // A widget around the row, not a bare layout, so that icon and text can be shown or hidden in
    // one call.
    _allGood = new QWidget(columnWidget);
    auto *goodRow = new QHBoxLayout(_allGood);
    goodRow->setContentsMargins(0, 0, 0, 0);
    goodRow->setSpacing(tokens::space10);
    goodRow->addWidget(
        new RoleIcon(QStringLiteral("circle-check"), &AppColors::success, 18, _allGood));
    goodRow->addWidget(new ThemedLabel(QStringLiteral("Semua password dalam kondisi baik."),
                                       &AppColors::textMuted, tokens::textBody, _allGood),
                       1);
    column->addWidget(_allGood);

    _flaggedHeading = new FieldLabel(QString(), columnWidget);
    column->addWidget(_flaggedHeading);
    column->addSpacing(tokens::space6);
    _list = new FlaggedList(columnWidget);
    _list->setOnOpen([this](const QString &id) {
        if (_openEntry)
            _openEntry(id);
    });
    column->addWidget(_list);
    column->addStretch(1);

    connect(&_controller, &VaultController::changed, this, &HealthView::_refresh);
    // Must come after all the parts are built, since it writes to each of them. It also gives the
    // heading and the breach button their first texts, as both were created with empty ones.
    _refresh();
    // A check started before the view was last left goes on: the view follows it.
    if (_controller.breachCheckProgress())
        _checkBreaches();
}

QString HealthView::scoreText() const {
    return _score->text();
}

QColor HealthView::scoreColor() const {
    return _score->color();
}

ThemedLabel *HealthView::statCount(Issue issue) const {
    return _cards[std::size_t(issue)]->countLabel();
}

QListView *HealthView::flaggedList() const {
    return _list;
}

void HealthView::_refresh() {
    const HealthReport report = _controller.health();
    _score->setScore(report.score());
    _bar->setScore(report.score());
    for (std::size_t i = 0; i < cardIssues.size(); ++i)
        _cards[i]->setCount(report.count(cardIssues[i]));

    QList<FlaggedRow> rows = flaggedRows(_controller.entries(), report);
    // No rows can mean two things, and the total tells them apart. With a total of 0 the "no
    // passwords" text shows; with 12 judged and no rows, the "all good" row; with 3 rows, the
    // heading and the list.
    const bool judged = report.total() > 0;
    _noPasswords->setVisible(!judged);
    _allGood->setVisible(judged && rows.isEmpty());
    _flaggedHeading->setVisible(!rows.isEmpty());
    _list->setVisible(!rows.isEmpty());
    _flaggedHeading->setText(QStringLiteral("Perlu diperbaiki (%1)").arg(rows.size()));
    // Moved only here, after the visibility tests and the heading have read its size.
    _list->setRows(std::move(rows));
    _refreshButton(report);
}

void HealthView::_refreshButton(const HealthReport &report) {
    QString label = QStringLiteral("Cek kebocoran");
    // A total of 0 means the check has started but has not yet reported how much there is to do,
    // so no numbers are shown. After a report of (3, 12) the label ends in 3/12.
    if (_progress && _progress->second == 0)
        label = QStringLiteral("Memeriksa…");
    else if (_progress)
        label = QStringLiteral("Memeriksa %1/%2").arg(_progress->first).arg(_progress->second);
    _breachButton->setLabel(label);
    _breachButton->setLoading(_progress.has_value());
    // With nothing to check the button is disabled, whatever the progress says.
    _breachButton->setEnabled(report.total() > 0);
}

QCoro::Task<> HealthView::_checkBreaches() {
    // `_progress` doubles as the running flag: a second call while a check is under way ends here,
    // so one view never waits for two checks.
    if (_progress)
        co_return;
    // Set before the first wait, so that a click arriving meanwhile already finds the flag.
    _progress = std::pair(0, 0);
    _refreshButton(_controller.health());
    QPointer<HealthView> self = this;
    // Captures the guarded pointer, not `this`, because the check may still report after the view
    // is gone.
    const auto onProgress = [self](int done, int total) {
        if (!self)
            return;
        // Stored before the refresh, which builds the label from it.
        self->_progress = std::pair(done, total);
        self->_refreshButton(self->_controller.health());
    };
    // Carries the outcome out of the `try`, so that a single test of `self` covers success and
    // failure before either toast is shown.
    bool completed = false;
    try {
        // Awaited by name: g++ 12 can destroy a temporary of the awaited expression twice.
        QCoro::Task<> check = _controller.checkBreaches(onProgress);
        co_await check;
        completed = true;
    } catch (...) {
        // Every failure reads the same to the user: the service could not be reached.
    }
    if (!self)
        co_return;
    if (completed) {
        // Taken from a report asked for after the wait, so it counts all the breached passwords
        // the report knows.
        const int breached = _controller.health().count(Issue::breached);
        showToast(this, breached > 0
                            ? QStringLiteral("%1 password ditemukan di data bocor").arg(breached)
                            : QStringLiteral("Tidak ada password yang bocor"));
    } else {
        showToast(this, QStringLiteral("Gagal terhubung. Periksa koneksi internet."));
    }
    // Cleared on success and failure alike, and before the refresh: in the other order the button
    // would stay loading with its last count, and the next click would be ignored.
    _progress.reset();
    _refreshButton(_controller.health());
}

} // namespace sepal
