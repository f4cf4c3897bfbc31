/*
 * Lays out the settings page for the PIN, the master password, the update check and the manual
 * lock. The constructor builds all the rows once; refresh() then only changes texts, visibility
 * and the switch according to the controller's settings, and runs again on its changed signal. The
 * click handlers do not rearrange the page themselves: they open a dialog or call the controller.
 * The two coroutines end quietly when saving fails, because nobody awaits them.
 */
#include "ui/screens/security_view.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_switch.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/controls/page_heading.h"
#include "ui/controls/scroll_page.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/change_master_dialog.h"
#include "ui/screens/pin_dialog.h"
#include "ui/shell/platform.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int columnWidth = 640;

// The row's icon on a small surface-coloured tile.
class RowIcon : public QWidget {
public:
    static constexpr int side = 34;
    static constexpr int iconSize = 18;

    RowIcon(const QString &icon, QWidget *parent) : QWidget(parent), _icon(icon) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Looked up at each paint, so a change of theme needs only a repaint and no stored colour
        // has to be updated.
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), {.fill = colors.surface, .radius = tokens::tileRadius});
        // Centres the icon: (34 - 18) / 2 = 8, so it covers 8 to 26 and leaves 8 pixels on each
        // side.
        const int at = (side - iconSize) / 2;
        painter.drawPixmap(at, at, iconPixmap(_icon, colors.text, iconSize, devicePixelRatioF()));
    }

private:
    QString _icon;
};

// One setting: icon, title over a muted subtitle, and its controls at the right.
class SettingRow : public QWidget {
public:
    // _controls is created without a parent and belongs to the row only once addLayout() at the
    // end of the constructor takes it. Controls can be added afterwards, since addWidget() makes
    // them children of the row.
    SettingRow(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
        : QWidget(parent), _controls(new QHBoxLayout) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(tokens::space16, tokens::space14, tokens::space16, tokens::space14);
        row->setSpacing(tokens::space14);
        row->addWidget(new RowIcon(icon, this), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(tokens::space2);
        texts->addWidget(
            new ThemedLabel(title, &AppColors::text, tokens::textBody, this, QFont::Medium));
        _subtitle = new ThemedLabel(subtitle, &AppColors::textMuted, tokens::textSmall, this);
        _subtitle->setWordWrap(true);
        texts->addWidget(_subtitle);
        // The stretch of 1 gives the texts all the spare width, which pushes the controls to the
        // right edge and lets the subtitle wrap.
        row->addLayout(texts, 1);
        _controls->setSpacing(tokens::space8);
        row->addLayout(_controls);
    }

    ThemedLabel *subtitle() const { return _subtitle; }
    void addControl(QWidget *control) { _controls->addWidget(control, 0, Qt::AlignVCenter); }

private:
    ThemedLabel *_subtitle;
    QHBoxLayout *_controls;
};

// The rounded box around the setting rows, with a thin line between neighbouring rows.
class SettingsBox : public QWidget {
public:
    explicit SettingsBox(QWidget *parent) : QWidget(parent), _rows(new QVBoxLayout(this)) {
        // Keeps the rows inside the border that paintEvent() draws along the edge of the box.
        _rows->setContentsMargins(tokens::hairline, tokens::hairline, tokens::hairline,
                                  tokens::hairline);
        // The gaps between the rows show the box's border colour: the dividers.
        _rows->setSpacing(tokens::hairline);
    }

    // _added repeats the order of the layout, so that paintEvent() can find the gap above each row
    // by its index.
    void add(SettingRow *row) {
        _rows->addWidget(row);
        _added.append(row);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), {.border = colors.border});
        // Without antialiasing a one-pixel line stays sharp instead of being blended over two
        // pixel rows.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Starts at the second row, because a divider belongs above a row that has a neighbour:
        // three rows give two lines. The y value is the pixel just above the row, inside the gap.
        // The line runs from 1 to width() - 2, so at a width of 640 it covers 1 to 638 and leaves
        // the border columns at 0 and 639 alone.
        for (qsizetype i = 1; i < _added.size(); ++i) {
            const int y = _added[i]->geometry().top() - 1;
            painter.drawLine(1, y, width() - 2, y);
        }
    }

private:
    QVBoxLayout *_rows;
    QList<QWidget *> _added;
};

AppButton *button(const QString &label, ButtonKind kind, QWidget *parent, const char *name) {
    auto *made = new AppButton(label, kind, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

SecurityView::SecurityView(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    setAutoFillBackground(true);
    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    auto *page = new ScrollPage(
        column, QMargins(tokens::space32, tokens::space32, tokens::space32, tokens::space32),
        ColumnPlacement::left, Qt::AlignTop, this);
    page->fill(this);
    QVBoxLayout *layout = page->column();

    addPageHeading(layout, column, QStringLiteral("Keamanan"),
                   QStringLiteral("PIN membuka vault dengan cepat sampai sepal ditutup (maks. 24 "
                                  "jam). Master password tetap diminta setiap sepal dibuka dan "
                                  "setelah 3 kali salah PIN."),
                   tokens::space8);
    layout->addSpacing(tokens::space24);

    auto *box = new SettingsBox(column);
    // The subtitle starts empty because it depends on whether a PIN is stored; refresh() fills it
    // at the end of the constructor.
    auto *pinRow =
        new SettingRow(QStringLiteral("dial-pad"), QStringLiteral("PIN 6 digit"), QString(), box);
    _pinSubtitle = pinRow->subtitle();
    _pinSubtitle->setObjectName(QStringLiteral("pinSubtitle"));
    _removePin = button(QStringLiteral("Hapus"), ButtonKind::ghost, pinRow, "removePin");
    _changePin = button(QStringLiteral("Ganti"), ButtonKind::secondary, pinRow, "changePin");
    _setPin = button(QStringLiteral("Atur PIN"), ButtonKind::secondary, pinRow, "setPin");
    // All three buttons are added for good. refresh() shows either the first two or the last one,
    // so the layout never has to be rebuilt.
    for (AppButton *control : {_removePin, _changePin, _setPin})
        pinRow->addControl(control);
    box->add(pinRow);

    auto *masterRow = new SettingRow(
        QStringLiteral("key"), QStringLiteral("Master password"),
        QStringLiteral("Satu-satunya cara membuka vault setelah sepal dibuka ulang"), box);
    _changeMaster =
        button(QStringLiteral("Ganti"), ButtonKind::secondary, masterRow, "changeMaster");
    masterRow->addControl(_changeMaster);
    box->add(masterRow);

    auto *updateRow =
        new SettingRow(QStringLiteral("refresh-cw"), QStringLiteral("Cek pembaruan otomatis"),
                       QStringLiteral("Hanya membaca nomor versi terbaru dari situs sepal, tanpa "
                                      "mengirim data apa pun"),
                       box);
    _updates = new AppSwitch(updateRow);
    _updates->setObjectName(QStringLiteral("checkUpdates"));
    _updates->setAccessibleName(QStringLiteral("Cek pembaruan otomatis"));
    updateRow->addControl(_updates);
    box->add(updateRow);
    layout->addWidget(box);

    _hint = new ThemedLabel(QStringLiteral("Atur PIN agar tidak perlu mengetik master password "
                                           "setiap vault terkunci."),
                            &AppColors::textMuted, tokens::textSmall, column);
    _hint->setObjectName(QStringLiteral("pinHint"));
    _hint->setWordWrap(true);
    _hint->setContentsMargins(tokens::space2, tokens::space12, 0, 0);
    layout->addWidget(_hint);
    layout->addSpacing(tokens::space24);

    auto *lockRow = new QHBoxLayout;
    lockRow->setSpacing(tokens::space12);
    _lock = button(QStringLiteral("Kunci & wajibkan master password"), ButtonKind::secondary,
                   column, "lockRequireMaster");
    _lock->setIcon(QStringLiteral("lock"));
    lockRow->addWidget(_lock);
    lockRow->addWidget(new ThemedLabel(shortcutLabel(QStringLiteral("⌘⇧L")), &AppColors::textFaint,
                                       tokens::textSmall, column));
    lockRow->addStretch();
    layout->addLayout(lockRow);

    QObject::connect(_removePin, &QAbstractButton::clicked, _removePin, [this] { removePin(); });
    // The returned task is dropped here and in the handlers below. A QCoro task starts at once and
    // runs on without its task object, so the dialog does not depend on anyone holding it.
    QObject::connect(_changePin, &QAbstractButton::clicked, _changePin,
                     [this] { showPinDialog(this, _controller); });
    QObject::connect(_setPin, &QAbstractButton::clicked, _setPin,
                     [this] { showPinDialog(this, _controller); });
    QObject::connect(_changeMaster, &QAbstractButton::clicked, _changeMaster,
                     [this] { showChangeMasterDialog(this, _controller); });
    QObject::connect(_lock, &QAbstractButton::clicked, _lock, [this] { _controller.lock(true); });
    // Reacts to the user's click, because the handler writes the setting; in the other direction
    // refresh() brings the stored value into the switch with setChecked().
    connect(_updates, &AppSwitch::clicked, this, [this](bool on) { setCheckUpdates(on); });
    connect(&_controller, &VaultController::changed, this, &SecurityView::refresh);
    // Has to come last: refresh() uses the labels, buttons and the switch without null checks, and
    // these pointers have no value until they are assigned above.
    refresh();
}

void SecurityView::refresh() {
    const UnlockSettings &settings = _controller.settings();
    const bool hasPin = settings.pinHash.has_value();
    _pinSubtitle->setText(
        hasPin ? QStringLiteral("Aktif selama sepal terbuka · 3 kali salah, master password wajib")
               : QStringLiteral("Belum diatur"));
    _removePin->setVisible(hasPin);
    _changePin->setVisible(hasPin);
    _setPin->setVisible(!hasPin);
    // The hint recommends a PIN to someone who has to type the master password each time, so it is
    // shown only when neither a PIN nor a Touch ID state is stored. With Touch ID alone the button
    // to set a PIN is visible but the hint is not.
    _hint->setVisible(!hasPin && !settings.touchIdState);
    _updates->setChecked(settings.checkUpdates);
}

// Asks first, then removes the PIN. The question names what is left for unlocking, which depends
// on whether a Touch ID state is stored at the time of asking.
QCoro::Task<> SecurityView::removePin() {
    QPointer<SecurityView> self = this;
    // Reaches the controller without going through the view, which may be destroyed during either
    // wait.
    VaultController &controller = _controller;
    const QString message =
        controller.settings().touchIdState
            ? QStringLiteral("Saat Touch ID tidak bisa dipakai, kamu perlu "
                             "master password.")
            : QStringLiteral("Setiap vault terkunci, kamu perlu master password.");
    const bool confirmed = co_await confirm(this, message, QStringLiteral("Hapus PIN?"));
    // If the view went away while the question was open, the PIN stays, even if the answer was
    // yes.
    if (!self || !confirmed)
        co_return;
    try {
        co_await controller.removePin();
    } catch (const std::exception &) {
        // The change stays in memory; the home screen tells of the failed save.
    }
}

// Needs no guard for a destroyed view, since nothing after the wait touches a member. The
// exception has to end here because the caller drops the task.
QCoro::Task<> SecurityView::setCheckUpdates(bool on) {
    try {
        co_await _controller.setCheckUpdates(on);
    } catch (const std::exception &) {
        // The switch shows the new value, which stays in memory; the home screen tells of the
        // failed save.
    }
}

} // namespace sepal
