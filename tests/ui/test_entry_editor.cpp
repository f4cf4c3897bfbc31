/*
 * Drives the entry editor through key presses and mouse clicks, then checks what it shows and
 * which entry it hands back. Apart from the last test, which deletes the screen under the dialog,
 * tests build an Editor: it opens a window, starts the showEntryEditor coroutine with a counting
 * clock and finds the dialog that appears. The test then types, taps icons or presses buttons, and
 * collects the outcome with result(). An empty result means the dialog was dismissed, an Entry
 * means it was saved. result() consumes the coroutine, so it is called once, after the step that
 * closes the dialog.
 */
#include "await_task.h"
#include "fake_system_host.h"

#include "core/clipboard_guard.h"
#include "core/password_tools.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/overlay.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/entry_editor.h"
#include "ui/shell/app_style.h"
#include "ui/shell/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace sepal;
using sepal::test::awaitTask;

namespace {

// The first instant the counting clock returns; the sample entry's times are counted back from it.
// A saved time equal to this therefore came from the first read of the clock, and an older one was
// carried over.
const DateTime start = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));

// A window with the editor open over it; the clock moves one second at every read, so a result
// shows how often it was read.
struct Editor {
    // Declared first and so destroyed last: the task, whose dialog lives in this window, goes
    // before the window does.
    QWidget window;
    int clockReads = 0;
    // Optional because the coroutine may start only once the window is shown; the constructor
    // fills it. result() moves the task out but leaves the optional engaged, so it can't tell that
    // the task has been used.
    std::optional<QCoro::Task<std::optional<Entry>>> task;
    // Belongs to the window's widget tree, not to this struct, so it can dangle once the dialog
    // has closed.
    DialogOverlay *dialog = nullptr;

    explicit Editor(std::optional<Entry> entry = std::nullopt) {
        window.resize(900, 720);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in an active window, so the focus checks in the tests
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The clock captures this, so an Editor must stay at one address for as long as its task
        // can run.
        task.emplace(showEntryEditor(&window, std::move(entry), [this] {
            // The first read gives start itself, the second start plus one second, because the
            // counter goes up after its use. The LL suffix keeps the product in 64 bits.
            return start.addUsecs(1'000'000LL * clockReads++);
        }));
        // The coroutine runs at once up to its first suspension, so the dialog is already in the
        // tree here without a turn of the event loop.
        dialog = window.findChild<DialogOverlay *>();
    }

    AppTextField *field(const QString &name) const {
        return dialog->findChild<AppTextField *>(name);
    }
    AppIconButton *icon(const QString &name) const {
        return dialog->findChild<AppIconButton *>(name);
    }
    // Finds a button by its visible label, so a changed wording shows up as a null pointer, which
    // the callers use unchecked.
    AppButton *button(const QString &label) const {
        for (auto *button : dialog->findChildren<AppButton *>())
            if (button->label() == label)
                return button;
        return nullptr;
    }
    QString heading() const {
        return dialog->findChild<ThemedLabel *>(QStringLiteral("heading"))->text();
    }
    // Sends the keys to the inner editor, where they join the text already there: " Kerja" typed
    // into a field holding "GitHub" gives "GitHub Kerja". Clear the field first to replace its
    // text.
    void type(const QString &name, const QString &text) {
        QTest::keyClicks(field(name)->editor(), text);
    }
    void tap(const QString &name) { QTest::mouseClick(icon(name), Qt::LeftButton, {}, {4, 4}); }
    void press(const QString &label) { QTest::mouseClick(button(label), Qt::LeftButton); }
    // The tree is searched first, so the stored pointer is not followed when the window no longer
    // holds a dialog. One that is still on its way out counts as closed.
    bool isOpen() const { return window.findChild<DialogOverlay *>() && !dialog->isClosing(); }
    std::optional<Entry> result() { return awaitTask(std::move(*task)); }
};

// A stored entry dated 30 days before start, so that times kept from it differ from times set by
// saving.
Entry existing() {
    Entry entry = Entry::create({.title = QStringLiteral("GitHub"),
                                 .username = QStringLiteral("octo@mail.com"),
                                 .password = QStringLiteral("lama-tapi-panjang-1"),
                                 .url = QStringLiteral("github.com"),
                                 .notes = QStringLiteral("2FA di ponsel")},
                                start.addUsecs(-30 * usecsPerDay));
    // One earlier record, so that a kept history (one record) can be told from a grown one (two).
    entry.history.append({QStringLiteral("lebih-lama"), start.addUsecs(-90 * usecsPerDay)});
    // A zero, not an empty optional, lets the tests tell a kept count from one that saving has
    // dropped.
    entry.breachCount = 0;
    return entry;
}

} // namespace

// Qt Test runs each private slot as a test, except for initTestCase and the _data slots. A _data
// slot fills the table for the slot of the same name, which then runs once per row and opens a
// fresh Editor each time.
class TestEntryEditor : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the style is in place before a dialog is built.
    void initTestCase() { AppStyle::install(); }

    void aNewEntryStartsEmptyWithTheNameFocused() {
        Editor e;
        QCOMPARE(e.heading(), QStringLiteral("Entri baru"));
        QCOMPARE(e.dialog->card()->width(), 460);
        // Polls, because focus may arrive only after the event loop has run.
        QTRY_VERIFY(e.field(QStringLiteral("title"))->hasEditorFocus());
        for (const auto &[name, hint] : {std::pair{"title", "mis. Gmail, BCA, GitHub"},
                                         {"username", "nama@email.com"},
                                         {"password", ""},
                                         {"url", "https://"}}) {
            QCOMPARE(e.field(QLatin1String(name))->text(), QString());
            QCOMPARE(e.field(QLatin1String(name))->lineEdit()->placeholderText(),
                     QString::fromUtf8(hint));
        }
        QVERIFY(e.field(QStringLiteral("password"))->isObscured());
        QCOMPARE(e.field(QStringLiteral("password"))->lineEdit()->font().families().value(0),
                 QStringLiteral("Consolas"));
        QCOMPARE(e.icon(QStringLiteral("favorite"))->toolTip(), QStringLiteral("Jadikan favorit"));
        QCOMPARE(e.icon(QStringLiteral("generate"))->toolTip(),
                 QStringLiteral("Buat password kuat"));
        QVERIFY(!e.button(QStringLiteral("Simpan"))->isActive());
        e.press(QStringLiteral("Batal"));
        QVERIFY(!e.result());
    }

    void anExistingEntryFillsTheFields() {
        const Entry entry = existing();
        Editor e(entry);
        QCOMPARE(e.heading(), QStringLiteral("Edit entri"));
        QCOMPARE(e.field(QStringLiteral("title"))->text(), entry.title);
        QCOMPARE(e.field(QStringLiteral("username"))->text(), entry.username);
        // A failing QVERIFY prints only the expression, whereas QCOMPARE would print both texts,
        // so the password stays out of the test log.
        QVERIFY(e.field(QStringLiteral("password"))->text() == entry.password);
        QCOMPARE(e.field(QStringLiteral("url"))->text(), entry.url);
        QCOMPARE(e.field(QStringLiteral("notes"))->text(), entry.notes);
        QVERIFY(e.button(QStringLiteral("Simpan"))->isActive());
        e.press(QStringLiteral("Batal"));
        QVERIFY(!e.result());
    }

    void aBlankNameCannotBeSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("white space") << QStringLiteral("   \t ");
    }

    // Tries Ctrl+S, Ctrl+Enter, plain Enter and the button itself, since a guard on the button
    // alone would leave the keys open.
    void aBlankNameCannotBeSaved() {
        QFETCH(QString, name);
        Editor e;
        e.type(QStringLiteral("title"), name);
        e.type(QStringLiteral("password"), QStringLiteral("rahasia-sekali"));
        QVERIFY(!e.button(QStringLiteral("Simpan"))->isActive());
        QWidget *focused = e.field(QStringLiteral("password"))->editor();
        QTest::keyClick(focused, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Return);
        e.press(QStringLiteral("Simpan"));
        QVERIFY(e.isOpen());
        // One visible character after the blanks is enough to allow saving.
        e.type(QStringLiteral("title"), QStringLiteral("x"));
        QVERIFY(e.button(QStringLiteral("Simpan"))->isActive());
        // Escape dismisses the dialog even though the form could now be saved.
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(!e.result());
    }

    // What the two-factor field takes, how the editor shows it and what it stores.
    void theTotpField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << true << QString();
        // The blanks go, the letters become upper case and the entry's name becomes the label of
        // the URI: "jbsw y3dp ehpk 3pxp" under "Bank" is stored as the full otpauth address.
        QTest::newRow("bare secret with blanks, lower case")
            << QStringLiteral("jbsw y3dp ehpk 3pxp") << true
            << QStringLiteral("otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
        // A complete URI is stored as typed, with its own label and digit count.
        QTest::newRow("URI") << QStringLiteral("otpauth://totp/Bank:ana?secret=JBSWY3DP&digits=8")
                             << true
                             << QStringLiteral("otpauth://totp/Bank:ana?secret=JBSWY3DP&digits=8");
        // Base32 uses the letters A to Z and the digits 2 to 7, so both the hyphens and the 1 rule
        // this out. The stored column is not read for invalid rows.
        QTest::newRow("not Base32") << QStringLiteral("kode-rahasia-1") << false << QString();
        // The secret is the one from the valid URI above, so the digit count is what gets this
        // refused.
        QTest::newRow("URI with nine digits")
            << QStringLiteral("otpauth://totp/Bank?secret=JBSWY3DP&digits=9") << false << QString();
    }
    void theTotpField() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        Editor e;
        AppTextField *totp = e.field(QStringLiteral("totp"));
        QVERIFY(totp && totp->isObscured());
        QCOMPARE(totp->lineEdit()->placeholderText(),
                 QStringLiteral("otpauth://… atau kunci rahasia"));
        // The name comes first because saving needs one, and because a bare secret takes its label
        // from it.
        e.type(QStringLiteral("title"), QStringLiteral("Bank"));
        e.type(QStringLiteral("totp"), typed);
        auto *error = e.dialog->findChild<ThemedLabel *>(QStringLiteral("totpError"));
        // Asks whether the label is hidden relative to the dialog, which does not depend on the
        // dialog itself being on screen.
        QCOMPARE(error->isVisibleTo(e.dialog), !valid);
        QCOMPARE(error->text(), QStringLiteral("Kunci 2FA tidak valid"));
        // A role is a pointer to a member of AppColors, so this compares which colour is chosen,
        // not its value in the current theme.
        QCOMPARE(error->role(), &AppColors::danger);
        QCOMPARE(e.button(QStringLiteral("Simpan"))->isActive(), valid);
        e.tap(QStringLiteral("revealTotp"));
        QVERIFY(!totp->isObscured());
        // The same key saves a valid form and must leave an invalid one open.
        QTest::keyClick(totp->editor(), Qt::Key_S, Qt::ControlModifier);
        if (!valid) {
            QVERIFY(e.isOpen());
            // The refused save leaves the coroutine waiting, so the dialog has to be dismissed
            // before the result can be collected.
            QTest::keyClick(totp->editor(), Qt::Key_Escape);
            QVERIFY(!e.result());
            return;
        }
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QCOMPARE(saved->totp, stored);
    }

    // Removing the secret of an entry keeps its password's history and change time.
    void clearingTheTotpOfAnEntry() {
        Entry entry = existing();
        entry.totp = QStringLiteral("otpauth://totp/GitHub?secret=JBFHX9CSUMMI2IFV");
        Editor e(entry);
        AppTextField *totp = e.field(QStringLiteral("totp"));
        QCOMPARE(totp->text(), entry.totp);
        totp->setText(QString());
        e.press(QStringLiteral("Simpan"));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QCOMPARE(saved->totp, QString());
        QCOMPARE(saved->passwordChangedAt, entry.passwordChangedAt);
        QVERIFY(saved->history == entry.history);
    }

    // Plain Enter saves from the one-line fields, but in the notes it breaks the line, so there
    // saving takes Ctrl.
    void saveKeys_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+S in the name") << QStringLiteral("title") << int(Qt::Key_S) << ctrl;
        QTest::newRow("Ctrl+S in the notes") << QStringLiteral("notes") << int(Qt::Key_S) << ctrl;
        QTest::newRow("Ctrl+Enter in the notes")
            << QStringLiteral("notes") << int(Qt::Key_Return) << ctrl;
        // The keypad's Enter is a key code of its own, Key_Enter, and arrives with the keypad
        // modifier set, so a check for Key_Return with Ctrl alone would miss it.
        QTest::newRow("Ctrl+keypad Enter in the password")
            << QStringLiteral("password") << int(Qt::Key_Enter)
            << int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("Enter in the website") << QStringLiteral("url") << int(Qt::Key_Return) << 0;
        QTest::newRow("Enter in the username")
            << QStringLiteral("username") << int(Qt::Key_Return) << 0;
    }

    void saveKeys() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Editor e;
        e.type(QStringLiteral("title"), QStringLiteral("Gmail"));
        e.field(from)->focusEditor();
        QTest::keyClick(e.field(from)->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QCOMPARE(saved->title, QStringLiteral("Gmail"));
    }

    void enterInTheNotesIsANewLine() {
        Editor e;
        e.type(QStringLiteral("title"), QStringLiteral("Kantor"));
        QWidget *notes = e.field(QStringLiteral("notes"))->editor();
        // Taken while the notes are still empty, as the base for the growth check below.
        const int oneLine = e.field(QStringLiteral("notes"))->height();
        QTest::keyClicks(notes, QStringLiteral("baris satu"));
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("baris dua"));
        QVERIFY(e.isOpen());
        QCOMPARE(e.field(QStringLiteral("notes"))->text(), QStringLiteral("baris satu\nbaris dua"));
        QVERIFY(e.field(QStringLiteral("notes"))->height() > oneLine);
        // It grows to four lines and no further.
        for (int i = 0; i < 2; ++i) {
            // Two lines are there already, so two rounds bring the text to four.
            QTest::keyClick(notes, Qt::Key_Return);
            QTest::keyClicks(notes, QStringLiteral("lagi"));
        }
        const int fourLines = e.field(QStringLiteral("notes"))->height();
        // Four lines fit without scrolling.
        QCOMPARE(qobject_cast<QPlainTextEdit *>(notes)->verticalScrollBar()->maximum(), 0);
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("baris lima"));
        // The fifth line is in the text but no longer adds height.
        QCOMPARE(e.field(QStringLiteral("notes"))->height(), fourLines);
        QTest::keyClick(notes, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(e.result()->notes,
                 QStringLiteral("baris satu\nbaris dua\nlagi\nlagi\nbaris lima"));
    }

    // The name, username and website lose the white space at their ends. The password and the
    // notes keep theirs, since blanks there can be part of the content.
    void trimmingRules() {
        Editor e;
        e.type(QStringLiteral("title"), QStringLiteral("  Bank BCA \t"));
        e.type(QStringLiteral("username"), QStringLiteral(" budi@bca.co.id  "));
        e.type(QStringLiteral("password"), QStringLiteral(" spasi di tepi "));
        e.type(QStringLiteral("url"), QStringLiteral("  klikbca.com "));
        QWidget *notes = e.field(QStringLiteral("notes"))->editor();
        QTest::keyClicks(notes, QStringLiteral("  kartu "));
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral(" di laci  "));
        e.press(QStringLiteral("Simpan"));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QCOMPARE(saved->title, QStringLiteral("Bank BCA"));
        QCOMPARE(saved->username, QStringLiteral("budi@bca.co.id"));
        QVERIFY(saved->password == QStringLiteral(" spasi di tepi "));
        QCOMPARE(saved->url, QStringLiteral("klikbca.com"));
        QCOMPARE(saved->notes, QStringLiteral("  kartu \n di laci  "));
    }

    void aNewEntryHasOneTimeAndNoHistory() {
        Editor e;
        e.type(QStringLiteral("title"), QStringLiteral("Tokopedia"));
        e.tap(QStringLiteral("favorite"));
        e.press(QStringLiteral("Simpan"));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        // The clock moves with every read, so the three equal times below hold only if saving
        // reads it once and shares the value; a second read would put one of them a second later.
        QCOMPARE(e.clockReads, 1);
        QCOMPARE(saved->createdAt, start);
        QCOMPARE(saved->updatedAt, start);
        QCOMPARE(saved->passwordChangedAt, start);
        QVERIFY(saved->history.isEmpty());
        QVERIFY(!saved->breachCount);
        QVERIFY(saved->favorite);
        // An id is 16 lower-case hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(saved->id).hasMatch());
    }

    // Only the update time may move: the id, creation time, history, password time and breach
    // count must come through a rename untouched.
    void editingWithoutAPasswordChangeKeepsTheHistory() {
        const Entry entry = existing();
        Editor e(entry);
        e.type(QStringLiteral("title"), QStringLiteral(" Kerja"));
        e.press(QStringLiteral("Simpan"));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QCOMPARE(saved->id, entry.id);
        QCOMPARE(saved->title, QStringLiteral("GitHub Kerja"));
        QVERIFY(saved->history == entry.history);
        QCOMPARE(saved->passwordChangedAt, entry.passwordChangedAt);
        QCOMPARE(saved->createdAt, entry.createdAt);
        QVERIFY(saved->breachCount == entry.breachCount);
        QCOMPARE(saved->updatedAt, start);
    }

    void changingThePasswordAddsAHistoryRecord() {
        const Entry entry = existing();
        Editor e(entry);
        // Without this the typed text would be appended to the old password.
        e.field(QStringLiteral("password"))->clear();
        e.type(QStringLiteral("password"), QStringLiteral("baru-dan-lebih-kuat-9"));
        e.press(QStringLiteral("Simpan"));
        const std::optional<Entry> saved = e.result();
        QVERIFY(saved);
        QVERIFY(saved->password == QStringLiteral("baru-dan-lebih-kuat-9"));
        QCOMPARE(saved->history.size(), 2);
        // The newest record comes first and pairs the old password with the time it was set, not
        // the time it was replaced. The older record moves to index 1.
        QVERIFY(saved->history[0].password == entry.password);
        QCOMPARE(saved->history[0].changedAt, entry.passwordChangedAt);
        QCOMPARE(saved->passwordChangedAt, start);
        // The count belonged to the old password, so it must not carry over to the new one.
        QVERIFY(!saved->breachCount);
    }

    void generateTwiceGivesTwoStrongPasswordsInClear() {
        Editor e;
        AppTextField *password = e.field(QStringLiteral("password"));
        auto *meter = e.dialog->findChild<StrengthMeter *>();
        e.tap(QStringLiteral("generate"));
        const QString first = password->text();
        QCOMPARE(first.size(), 20);
        // Generating also reveals the field, without a tap on the reveal icon.
        QVERIFY(!password->isObscured());
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Normal);
        // The tooltip names what the next tap will do, so a revealed password offers to hide it.
        QCOMPARE(e.icon(QStringLiteral("reveal"))->toolTip(), QStringLiteral("Sembunyikan"));
        QVERIFY(meter->grade() == estimateStrength(first));
        e.tap(QStringLiteral("generate"));
        const QString second = password->text();
        QCOMPARE(second.size(), 20);
        // Guards against a second tap that leaves the first password in place.
        QVERIFY(first != second);
        QVERIFY(!password->isObscured());
        QVERIFY(meter->grade() == estimateStrength(second));
        QCOMPARE(meter->label(), QStringLiteral("Sangat kuat"));
        e.press(QStringLiteral("Batal"));
        QVERIFY(!e.result());
    }

    void theMeterFollowsTyping() {
        Editor e;
        auto *meter = e.dialog->findChild<StrengthMeter *>();
        // An empty password has no grade at all, which is different from the weakest one.
        QVERIFY(!meter->grade());
        e.type(QStringLiteral("password"), QStringLiteral("abc"));
        QVERIFY(meter->grade() == Strength::veryWeak);
        e.tap(QStringLiteral("reveal"));
        QVERIFY(!e.field(QStringLiteral("password"))->isObscured());
        e.tap(QStringLiteral("reveal"));
        QVERIFY(e.field(QStringLiteral("password"))->isObscured());
        QCOMPARE(e.icon(QStringLiteral("reveal"))->toolTip(), QStringLiteral("Tampilkan"));
        e.press(QStringLiteral("Batal"));
        QVERIFY(!e.result());
    }

    // The star changes only the dialog's own state; nothing is handed back until the entry is
    // saved.
    void theStarThenBatalChangesNothing() {
        const Entry entry = existing();
        Editor e(entry);
        AppIconButton *star = e.icon(QStringLiteral("favorite"));
        e.tap(QStringLiteral("favorite"));
        QCOMPARE(star->icon(), QStringLiteral("star-filled"));
        QCOMPARE(star->toolTip(), QStringLiteral("Hapus dari favorit"));
        QCOMPARE(star->iconColor(), AppColors::of(star).warning);
        e.press(QStringLiteral("Batal"));
        QVERIFY(!e.result());
        QVERIFY(!entry.favorite);
    }

    void theStarIsSavedWithTheEntry() {
        Entry entry = existing();
        entry.favorite = true;
        Editor e(entry);
        QCOMPARE(e.icon(QStringLiteral("favorite"))->icon(), QStringLiteral("star-filled"));
        // The entry starts as a favorite, so one tap switches it off, and the saved value must be
        // false.
        e.tap(QStringLiteral("favorite"));
        e.press(QStringLiteral("Simpan"));
        QVERIFY(!e.result()->favorite);
    }

    // Even revealed, the password reaches the clipboard only through the guard, never in the
    // clear through the toolkit.
    void copyingThePasswordGoesThroughTheGuard_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Ctrl+C") << QStringLiteral("keys") << false;
        QTest::newRow("Ctrl+X") << QStringLiteral("keys") << true;
        QTest::newRow("menu Copy") << QStringLiteral("menu") << false;
        QTest::newRow("menu Cut") << QStringLiteral("menu") << true;
    }

    void copyingThePasswordGoesThroughTheGuard() {
        QFETCH(QString, how);
        QFETCH(bool, cut);
        sepal::test::FakeSystemHost host;
        // Set up before the editor opens, so that the guard's request reaches the fake host.
        host.serveClipboard();
        // A marker: if the toolkit copied the password itself, this text would be replaced.
        QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
        Editor e(existing());
        // QLineEdit refuses to copy or cut while its text is masked, so the test would prove
        // nothing with the password still hidden.
        e.tap(QStringLiteral("reveal"));
        QLineEdit *line = e.field(QStringLiteral("password"))->lineEdit();
        line->setFocus();
        line->selectAll();
        if (how == QStringLiteral("keys")) {
            QTest::keyClick(line, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        } else {
            // The event is sent straight to the line edit, with the global position worked out
            // from the local one, as a right click would deliver it.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                    line->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(line, &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // In the interface's font, not the field's monospace one.
            QCOMPARE(menu->font().family(), uiFont(13).family());
            const QString shortcut =
                QKeySequence(cut ? QKeySequence::Cut : QKeySequence::Copy).toString();
            // The standard menu texts end with their shortcut, so the action is found by that
            // ending and not by its wording.
            for (QAction *action : menu->actions())
                if (action->text().endsWith(shortcut))
                    action->trigger();
            menu->close();
        }
        // Polls because the request may reach the host later; exactly one must arrive, so a
        // doubled copy fails as well.
        QTRY_COMPARE(host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
        QVERIFY(host.argumentsOf(QStringLiteral("copySecret")).first().toString() ==
                existing().password);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
        // Cutting has to remove the text although the guard does the copying; a plain copy leaves
        // it.
        QCOMPARE(line->text().isEmpty(), cut);
        // Waits for the clearing while the fake host is still in scope.
        awaitTask(ClipboardGuard::clearNow());
    }

    // The notes' text starts where the one-line fields' text does.
    void everyFieldsTextStartsAtTheSameEdge() {
        Editor editor;
        QList<int> edges;
        for (const QString &name : {QStringLiteral("title"), QStringLiteral("username"),
                                    QStringLiteral("url"), QStringLiteral("notes")}) {
            AppTextField *field = editor.field(name);
            // An H begins with a straight upright stem, so the first column that differs clearly
            // marks where the text starts.
            field->setText(QStringLiteral("HHH"));
            const QImage image = field->grab().toImage();
            // The grabbed image counts device pixels, so a column is divided by this to get the
            // widget's units: column 24 at a ratio of 2 is 12.
            const qreal ratio = image.devicePixelRatio();
            // The first column that is not the field's fill, inside its 2 px focus ring.
            const QColor fill = AppColors::of(field).surface;
            // Also ends both loops: they run while it is negative, so the leftmost match is kept.
            // If nothing matches, it stays at -1 and the check below names the field.
            int edge = -1;
            for (int x = 4; x < image.width() && edge < 0; ++x)
                for (int y = 4; y < image.height() - 4 && edge < 0; ++y)
                    if (qAbs(image.pixelColor(x, y).lightness() - fill.lightness()) > 40)
                        edge = qRound(x / ratio);
            QVERIFY2(edge >= 0, qPrintable(name));
            // Moved into the dialog's coordinates, since positions within separate fields can't be
            // compared directly.
            edges.append(field->mapTo(editor.dialog, QPoint(edge, 0)).x());
        }
        for (int edge : edges)
            QCOMPARE(edge, edges.first());
    }

    void theEditorGoesAwayWithItsScreen() {
        QWidget window;
        window.resize(900, 720);
        auto *screen = new QWidget(&window);
        // Makes the dialog attach to this widget and not to the window, so that deleting the
        // screen takes the dialog with it.
        markOverlayHost(screen);
        screen->resize(900, 720);
        window.show();
        auto task = showEntryEditor(screen, existing());
        auto *dialog = screen->findChild<DialogOverlay *>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("title"))->editor(),
                         QStringLiteral(" diubah"));
        // The window owns the screen, but deleting a child removes it from its parent, so it is
        // not deleted twice. The dialog goes with unsaved typing in it, and the waiting coroutine
        // must still finish, with an empty result.
        delete screen;
        QVERIFY(!awaitTask(std::move(task)));
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because a Q_OBJECT class defined in a .cpp has its meta-object code compiled in that same file.
QTEST_MAIN(TestEntryEditor)
#include "test_entry_editor.moc"
