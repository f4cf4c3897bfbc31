/*
 * Drives the setup and unlock screens with simulated keys and clicks inside a real shell window,
 * then checks what the screens show and which status the vault controller reaches. The usual path
 * is to build a Harness, call init() for a new vault or createLocked() for an existing one, and
 * then fetch the current screen, which exists only once the shell has reacted to that state. Key
 * derivation finishes later through the event loop, so its results are polled with the QTRY
 * macros. A slower derivation is chosen where the busy state itself has to be seen.
 */
#include "ui/ui_vault.h"

#include "touch_vault.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_mark.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/theme_controller.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::TestVault;

namespace {

// Six digits, the length at which the PIN field submits by itself. Kept as a char array so that it
// can be constexpr; the tests turn it into a QString where they need one.
constexpr char pin[] = "258036";

// A shell in a shown, active window, on a controller the test drives.
struct Harness {
    // Must stay declared before the shell. Members are built in this order, and the shell's
    // initialiser dereferences vault.controller; on the way out the shell is destroyed first,
    // while the controller it refers to still lives.
    TestVault vault;
    AppShell shell{*vault.controller};

    // The factory decides how costly key derivation is: the quick default suits tests that look at
    // results, a slow one those that look at the busy state. It is moved into the vault before the
    // body shows the shell.
    explicit Harness(std::function<KdfParams()> kdf = TestVault::quickKdf) : vault(std::move(kdf)) {
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        // Keyboard focus exists only in an active window, so without this wait the
        // hasEditorFocus() checks and QApplication::focusWidget() would depend on timing. QVERIFY
        // returns without a value on failure, which a constructor and the void helpers below
        // allow.
        QVERIFY(QTest::qWaitForWindowActive(&shell));
    }
    // Looked up afresh on each call because the shell changes screens with the vault's status. The
    // cast gives null when another kind of screen is showing, so call it after the vault has been
    // prepared.
    SetupScreen *setup() { return qobject_cast<SetupScreen *>(shell.currentScreen()); }
    UnlockScreen *unlock() { return qobject_cast<UnlockScreen *>(shell.currentScreen()); }
};

// Sends the keys one by one straight to this field's editor, wherever the focus is. Tests about
// focus need typeAtFocus() instead, since this helper would hide a lost focus.
void type(AppTextField *field, const QString &text) {
    QTest::keyClicks(field->editor(), text);
}

// With no position given, QTest clicks the centre of a widget. The fixed point lies just inside
// the top-left corner instead, which on the wide background widget is away from the column in the
// middle.
void press(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
}

// Types wherever the keyboard focus is, as a user does.
void typeAtFocus(const QString &text) {
    // Null when no widget of the application has the focus, which is itself a failure here. The
    // check leaves this helper only, so callers still compare the field's text afterwards.
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClicks(target, text);
}

// Reads the focus widget anew, so repeated calls walk along the Tab chain from wherever the
// previous one landed.
void tabAtFocus() {
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Tab);
}

// The empty space beside the column.
QWidget *background(QWidget *screen) {
    // Found by object name, so both screens have to keep a scroll area called "scroll". Its
    // content widget is returned, not the scroll area itself.
    return screen->findChild<QScrollArea *>(QStringLiteral("scroll"))->widget();
}

// Positions are given in the screen's coordinates, so widgets with different parents can be
// compared. The widget must be a descendant of the screen, as mapTo() requires.
int top(const QWidget *widget, const QWidget *screen) {
    return widget->mapTo(screen, QPoint(0, 0)).y();
}

int left(const QWidget *widget, const QWidget *screen) {
    return widget->mapTo(screen, QPoint(0, 0)).x();
}

// The first row below the widget, not its last one, so subtracting it from another widget's top
// gives the gap in pixels. A widget at 100 with height 40 ends at 140; a neighbour starting at 164
// is 24 away.
int bottom(const QWidget *widget, const QWidget *screen) {
    return top(widget, screen) + widget->height();
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies rows to the
// slot of the same name without the suffix, which then runs once per row. The tests share no
// members; each builds its own vault and shell, so their order does not matter.
class TestLockScreens : public QObject {
    Q_OBJECT
private slots:
    // Setup screen

    void setupProblems_data() {
        // Column names and types must match the QFETCH calls in setupProblems(). The last column
        // is the exact text of the problem line.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QString() << QString() << QString();
        // One character below the minimum of ten, so the length message is expected even though
        // the characters are varied.
        QTest::newRow("nine characters")
            << QStringLiteral("Xk9#mQ2!z") << QString() << QStringLiteral("Minimal 10 karakter");
        // Exactly ten characters, so the length rule is met and the strength rule has to answer.
        // The confirmation is the same in the weak rows, so a mismatch cannot be the cause.
        QTest::newRow("ten, weak") << QStringLiteral("aaaaabbbbb") << QStringLiteral("aaaaabbbbb")
                                   << QStringLiteral("Terlalu mudah ditebak");
        // Thirteen characters: length does not rescue a common word with digits added.
        QTest::newRow("common with digits")
            << QStringLiteral("password12345") << QStringLiteral("password12345")
            << QStringLiteral("Terlalu mudah ditebak");
        // The password is the one the "good" row accepts, so the differing confirmation alone
        // explains the message.
        QTest::newRow("different confirmation") << goodPassword << QStringLiteral("Kebun-Teh")
                                                << QStringLiteral("Konfirmasi belum sama");
        QTest::newRow("good") << goodPassword << goodPassword << QString();
    }

    void setupProblems() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, problem);
        Harness h;
        // No vault has been created at this point, so init() ends in the needsSetup status and the
        // shell shows the setup screen.
        h.vault.init();
        SetupScreen *setup = h.setup();
        QVERIFY(setup);
        type(setup->passwordField(), password);
        type(setup->confirmField(), confirmation);
        QCOMPARE(setup->problemLine()->text(), problem);
        // Compares two booleans: the meter has a label exactly when something has been typed, for
        // weak passwords as well as for good ones.
        QCOMPARE(setup->meter()->label().isEmpty(), password.isEmpty());
        // The acknowledgement is still missing: the button stays disabled either way.
        QVERIFY(!setup->createButton()->isActive());
    }

    void acknowledgementEnablesCreateAndEnterRules() {
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        QVERIFY(setup->passwordField()->hasEditorFocus());
        type(setup->passwordField(), goodPassword);
        type(setup->confirmField(), goodPassword);
        // Both fields are valid and equal here, so the missing acknowledgement is the one thing
        // holding the screen back.
        QVERIFY(!setup->isReady());

        // Enter in the confirmation field without the acknowledgement does nothing.
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
        // The busy flag is set while the key is being handled, as
        // createShowsBusyAndMakesTheVault() shows, so an immediate check is enough to prove that
        // nothing started.
        QVERIFY(!setup->isBusy());

        // A click on the row toggles; a click on the box sets the box's new value.
        press(setup->acknowledgement());
        QVERIFY(setup->isAcknowledged());
        QVERIFY(setup->createButton()->isActive());
        auto *box = setup->acknowledgement()->findChild<QWidget *>(QStringLiteral("checkbox"));
        QVERIFY(box);
        // The box lies inside the row. If the row also toggled on this click, the two changes
        // would cancel out and the acknowledgement would still be set.
        press(box);
        QVERIFY(!setup->isAcknowledged());
        press(box);
        QVERIFY(setup->isAcknowledged());

        // Enter in the password field never submits.
        QTest::keyClick(setup->passwordField()->editor(), Qt::Key_Return);
        QVERIFY(!setup->isBusy());
        QCOMPARE(h.vault.controller->status(), VaultStatus::needsSetup);
    }

    void acknowledgementWorksFromTheKeyboard() {
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        type(setup->passwordField(), goodPassword);
        // Each Tab goes to a named widget, so the test spells out the route: password, eye toggle,
        // confirmation, suggestion link, acknowledgement row. No mouse click is used anywhere in
        // it.
        QTest::keyClick(setup->passwordField()->editor(), Qt::Key_Tab);
        QTest::keyClick(setup->showToggle(), Qt::Key_Tab);
        QVERIFY(setup->confirmField()->hasEditorFocus());
        type(setup->confirmField(), goodPassword);
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Tab);
        QTest::keyClick(setup->suggestLink(), Qt::Key_Tab);
        QVERIFY(setup->acknowledgement()->hasFocus());
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        QVERIFY(setup->isAcknowledged());
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        QVERIFY(!setup->isAcknowledged());
        // Enter on the row submits under the same rules as Enter in the confirmation field.
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Return);
        QVERIFY(!setup->isBusy());
        // The same Return key that did nothing above now starts the creation, because Space has
        // set the acknowledgement again.
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Return);
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
    }

    void suggestionFillsBothFieldsInClear() {
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        press(setup->suggestLink());
        const QString passphrase = setup->passwordField()->text();
        // Five words joined by hyphens, so splitting gives five parts.
        QCOMPARE(passphrase.split(QLatin1Char('-')).size(), 5);
        // QVERIFY reports only the expression when it fails, whereas QCOMPARE would print both
        // strings, and with them the passphrase, into the test log.
        QVERIFY(setup->confirmField()->text() == passphrase);
        QVERIFY(setup->isShown());
        // Taking a suggestion also switches the screen to shown text, in both fields, so that the
        // user can read and keep a passphrase they did not type.
        QCOMPARE(setup->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(setup->confirmField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(setup->showToggle()->toolTip(), QStringLiteral("Sembunyikan"));
        // A suggested passphrase passes the length, strength and confirmation rules by itself;
        // just the acknowledgement is left to do.
        QVERIFY(setup->problemLine()->text().isEmpty());
        QVERIFY(!setup->createButton()->isActive());
        press(setup->acknowledgement());
        QVERIFY(setup->createButton()->isActive());

        // One toggle governs the display, and its tooltip names what the next click would do:
        // "Sembunyikan" (hide) while the text is shown, "Tampilkan" (show) while it is masked.
        press(setup->showToggle());
        QCOMPARE(setup->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(setup->showToggle()->toolTip(), QStringLiteral("Tampilkan"));
    }

    void createShowsBusyAndMakesTheVault() {
        // The slow derivation keeps the creation running long enough for the busy label and the
        // loading state to be checked after Enter.
        Harness h(TestVault::slowKdf);
        h.vault.init();
        SetupScreen *setup = h.setup();
        type(setup->passwordField(), goodPassword);
        type(setup->confirmField(), goodPassword);
        press(setup->acknowledgement());
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
        QVERIFY(setup->isBusy());
        QCOMPARE(setup->createButton()->label(), QStringLiteral("Menyiapkan vault…"));
        QVERIFY(setup->createButton()->isLoading());
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
        QCOMPARE(h.shell.currentKey(), QStringLiteral("home"));
        QVERIFY(QFile::exists(h.vault.controller->store().vaultPath()));

        // The vault really opens with that password.
        h.vault.controller->lock();
        // waitFor() runs the event loop until the coroutine ends and hands back its result. The
        // lock before it matters: otherwise the vault would still be open from its creation, and
        // unlocking would prove nothing about the password.
        QVERIFY(QCoro::waitFor(h.vault.controller->unlock(goodPassword)));
    }

    // Only the text fields take the keyboard focus; a click anywhere else leaves it where it was.
    void setupClicksLeaveTheFocusInTheField_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("background") << QStringLiteral("background");
        QTest::newRow("eye toggle") << QStringLiteral("toggle");
        QTest::newRow("suggestion link") << QStringLiteral("suggest");
        QTest::newRow("acknowledgement row") << QStringLiteral("acknowledgement");
        QTest::newRow("checkbox") << QStringLiteral("checkbox");
        QTest::newRow("meter") << QStringLiteral("meter");
    }

    void setupClicksLeaveTheFocusInTheField() {
        QFETCH(QString, target);
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        // The confirmation field is chosen because the password field has the focus when the
        // screen opens. A click that sent the focus back to the first field would go unnoticed if
        // the test started there.
        setup->confirmField()->focusEditor();
        // Any name not listed falls through to the acknowledgement row, so a new row in the data
        // slot needs a branch here too.
        QWidget *widget =
            target == QStringLiteral("background") ? background(setup)
            : target == QStringLiteral("toggle")   ? setup->showToggle()
            : target == QStringLiteral("suggest")  ? setup->suggestLink()
            : target == QStringLiteral("meter")    ? setup->meter()
            : target == QStringLiteral("checkbox")
                ? setup->acknowledgement()->findChild<QWidget *>(QStringLiteral("checkbox"))
                : setup->acknowledgement();
        press(widget);
        // Read after the click, because the suggestion link fills the field. The typed letters
        // must then follow the passphrase, which also shows that the cursor is at the end with
        // nothing selected.
        const QString before = setup->confirmField()->text();
        typeAtFocus(QStringLiteral("abc"));
        QVERIFY(setup->confirmField()->hasEditorFocus());
        QVERIFY(setup->confirmField()->text() == before + QStringLiteral("abc"));
    }

    // Every Tab stop is a visible control in reading order: password, its eye, confirmation,
    // the suggestion, the acknowledgement, the button once it can act, round again.
    void setupTabOrder() {
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        QVERIFY(setup->passwordField()->hasEditorFocus());
        // Starts with the stop after the password field, which has the focus at the beginning, and
        // so ends on that field. The create button is absent because it cannot act yet.
        const QList<QWidget *> stops{setup->showToggle(), setup->confirmField()->editor(),
                                     setup->suggestLink(), setup->acknowledgement(),
                                     setup->passwordField()->editor()};
        // Five stops twice over: the second round proves that the chain closes and does not lead
        // somewhere else after the password field.
        for (int round = 0; round < 2; ++round)
            for (QWidget *stop : stops) {
                tabAtFocus();
                QCOMPARE(QApplication::focusWidget(), stop);
            }
        // Space on the link fills both fields and Space on the row acknowledges, which makes the
        // screen ready. Only then does the create button become the stop after the row.
        QTest::keyClick(setup->suggestLink(), Qt::Key_Space);
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        setup->acknowledgement()->setFocus(Qt::TabFocusReason);
        tabAtFocus();
        QCOMPARE(QApplication::focusWidget(), setup->createButton());
    }

    // The row's focus is shown by a 2-pixel ring in `accent` around the box, in both themes;
    // the box itself sits on the column's left edge, in line with the fields.
    void acknowledgementFocusRing_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }

    void acknowledgementFocusRing() {
        QFETCH(Brightness, brightness);
        Harness h;
        h.shell.theme().setBrightness(brightness);
        h.vault.init();
        SetupScreen *setup = h.setup();
        QWidget *box = setup->acknowledgement()->findChild<QWidget *>(QStringLiteral("checkbox"));
        // The ring is painted outside the box, so it must not push the box inwards from the
        // fields' left edge.
        QCOMPARE(left(box, setup), left(setup->passwordField(), setup));

        // The column is grabbed instead of the box, since a picture of the box alone would not
        // contain pixels outside its rectangle.
        QWidget *column = setup->acknowledgement()->parentWidget();
        const QPoint boxAt = box->mapTo(column, QPoint(0, box->height() / 2));
        // Half-way down the box and two pixels left of its edge. With the box at x = 100 the
        // sampled pixels are 98 here and 97 below, the two pixels of the ring's width.
        const QPoint ringAt = boxAt - QPoint(2, 0);
        // Pixels are compared with an exact colour, so the test waits until the shell's palette
        // equals the final one for this brightness.
        QTRY_COMPARE(h.shell.theme().colors(), AppColors::forBrightness(brightness));
        const QColor accent = AppColors::forBrightness(brightness).accent;
        // Sampled before the focus arrives as well, so that an accent pixel which is there all the
        // time cannot pass for a ring.
        QVERIFY(column->grab().toImage().pixelColor(ringAt) != accent);
        setup->acknowledgement()->setFocus(Qt::TabFocusReason);
        QCOMPARE(column->grab().toImage().pixelColor(ringAt), accent);
        QCOMPARE(column->grab().toImage().pixelColor(ringAt - QPoint(1, 0)), accent);
    }

    // A link's focus ring runs clear of its text and underline: it covers only pixels that were
    // background before.
    void aLinksRingLeavesItsTextClear() {
        Harness h;
        h.vault.init();
        QWidget *link = h.setup()->suggestLink();
        const QImage plain = link->grab().toImage();
        link->setFocus(Qt::TabFocusReason);
        const QImage focused = link->grab().toImage();
        QCOMPARE(focused.size(), plain.size());
        // The corner pixel of the unfocused picture stands for the background, which holds as long
        // as the text does not reach that corner.
        const QRgb background = plain.pixel(0, 0);
        int ring = 0;
        int overText = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (focused.pixel(x, y) != plain.pixel(x, y)) {
                    ++ring;
                    if (plain.pixel(x, y) != background)
                        ++overText;
                }
        // Without this check a link that paints no ring at all would pass, since it covers no text
        // either.
        QVERIFY(ring > 0);
        QCOMPARE(overText, 0);
    }

    // Windows of their own that belong to a screen (the fields' context menu, the toolkit's file
    // dialog) take the theme of the screen, and follow its change.
    void popUpsFollowTheTheme_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("context menu") << QStringLiteral("menu");
        QTest::newRow("file dialog") << QStringLiteral("dialog");
    }

    void popUpsFollowTheTheme() {
        QFETCH(QString, kind);
        Harness h;
        h.shell.theme().setBrightness(Brightness::dark);
        h.vault.init();
        SetupScreen *setup = h.setup();
        QTRY_COMPARE(h.shell.theme().colors(), AppColors::dark());
        QWidget *popUp = nullptr;
        // Owns the dialog although setup is its Qt parent. Being declared after the harness, it is
        // destroyed first and removes itself from the parent, so the dialog is not deleted twice.
        std::unique_ptr<QFileDialog> dialog;
        if (kind == QStringLiteral("menu")) {
            QLineEdit *line = setup->passwordField()->lineEdit();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    line->mapToGlobal(QPoint(5, 5)));
            // QLineEdit answers this event by opening its standard menu without blocking, so the
            // menu can be picked up as the active popup on the next line.
            QApplication::sendEvent(line, &event);
            popUp = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        } else {
            dialog = std::make_unique<QFileDialog>(setup);
            // A native dialog is drawn by the platform and would not show the application's
            // palette, so Qt's own dialog is requested.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->show();
            popUp = dialog.get();
        }
        QVERIFY(popUp);
        QVERIFY(popUp->isWindow());
        QCOMPARE(popUp->palette().color(QPalette::Window), AppColors::dark().background);
        QCOMPARE(popUp->palette().color(QPalette::Text), AppColors::dark().text);
        // The theme changes while the window is open: it has to be updated in place, not just
        // coloured when created. The first comparison waits for the new palette, after which the
        // text colour must match at once.
        h.shell.theme().setBrightness(Brightness::light);
        QTRY_COMPARE(popUp->palette().color(QPalette::Window), AppColors::light().background);
        QCOMPARE(popUp->palette().color(QPalette::Text), AppColors::light().text);
        popUp->close();
    }

    void createFailureSaysWhatToDo() {
        // The data folder's place is taken by a file.
        test::TempVaultDir dir;
        const QString blocked = dir.file(QStringLiteral("sepal"));
        QFile file(blocked);
        // Opening for writing is enough to create the file, so the path exists but cannot be used
        // as a folder.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        VaultControllerOptions options;
        // The store asks this function for its folder. The path is captured by value, so the
        // function does not depend on the local variable. The controller is built by hand because
        // Harness takes only a derivation factory, not a store.
        options.store = VaultStore([blocked] { return blocked; });
        options.kdfFactory = TestVault::quickKdf;
        VaultController controller(std::move(options));
        QCoro::waitFor(controller.init());
        AppShell shell(controller);
        shell.resize(1120, 720);
        shell.show();
        auto *setup = qobject_cast<SetupScreen *>(shell.currentScreen());
        QVERIFY(setup);
        // isVisibleTo() asks whether the line would show if the screen itself were shown, so the
        // answer does not depend on the state of the window.
        QVERIFY(!setup->failureLine()->isVisibleTo(setup));
        type(setup->passwordField(), goodPassword);
        type(setup->confirmField(), goodPassword);
        press(setup->acknowledgement());
        press(setup->createButton());
        QTRY_VERIFY(!setup->isBusy());
        QCOMPARE(controller.status(), VaultStatus::needsSetup);
        QCOMPARE(setup->failureLine()->text(),
                 QStringLiteral("Ada file yang menghalangi folder data sepal. Pindahkan file "
                                "itu, lalu coba lagi."));
        QCOMPARE(setup->failureLine()->color(), AppColors::of(setup).danger);
        QVERIFY(setup->failureLine()->isVisibleTo(setup));
        QVERIFY(setup->failureDetail()->isVisibleTo(setup));
        // The detail is a technical text in English beside the Indonesian sentence. QVERIFY2
        // prints it on failure, because startsWith() alone would not tell what it was.
        QVERIFY2(setup->failureDetail()->text().startsWith(QStringLiteral("Could not")),
                 qPrintable(setup->failureDetail()->text()));
        QVERIFY(!setup->failureDetail()->text().contains(goodPassword));
        // The typed password stays for another try.
        QVERIFY(setup->passwordField()->text() == goodPassword);
        // An active button means that the acknowledgement has been kept along with both fields, so
        // a retry takes a single click.
        QVERIFY(setup->createButton()->isActive());
    }

    void createClearsThePasswordFields() {
        Harness h;
        h.vault.init();
        // The shell may delete the setup screen once the vault opens. QPointer turns null in that
        // case, and then there are no fields left to check.
        QPointer<SetupScreen> setup = h.setup();
        type(setup->passwordField(), goodPassword);
        type(setup->confirmField(), goodPassword);
        press(setup->acknowledgement());
        press(setup->createButton());
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
        if (setup) {
            QVERIFY(setup->passwordField()->text().isEmpty());
            QVERIFY(setup->confirmField()->text().isEmpty());
        }
    }

    // Unlock screen

    void unlockClicksLeaveTheFocusInTheField_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("background") << QStringLiteral("background");
        QTest::newRow("subtitle") << QStringLiteral("subtitle");
        QTest::newRow("message line") << QStringLiteral("message");
    }

    void unlockClicksLeaveTheFocusInTheField() {
        QFETCH(QString, target);
        Harness h;
        h.vault.createLocked(goodPassword);
        UnlockScreen *unlock = h.unlock();
        QVERIFY(unlock->field()->hasEditorFocus());
        press(target == QStringLiteral("background") ? background(unlock)
              : target == QStringLiteral("subtitle") ? static_cast<QWidget *>(unlock->subtitle())
                                                     : unlock->messageLine());
        typeAtFocus(QStringLiteral("abc"));
        QVERIFY(unlock->field()->text() == QStringLiteral("abc"));
        // The field and its open button are the Tab stops.
        tabAtFocus();
        QCOMPARE(QApplication::focusWidget(), unlock->field()->suffix());
        tabAtFocus();
        QVERIFY(unlock->field()->hasEditorFocus());
        // Tab into a line edit selects its text, as everywhere in the toolkit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        typeAtFocus(QStringLiteral("d"));
        QVERIFY(unlock->field()->text() == QStringLiteral("abcd"));
    }

    // Without the biometric button its space goes too: the field follows the subtitle at the
    // same distance as on the setup screen.
    void unlockFieldFollowsTheSubtitle() {
        Harness h;
        h.vault.createLocked(goodPassword);
        UnlockScreen *unlock = h.unlock();
        // No biometric unlock is set up here. A hidden button that still held its space would make
        // the gap below larger than 24 pixels.
        QVERIFY(!unlock->touchButton()->isVisibleTo(unlock));
        QCOMPARE(top(unlock->field(), unlock) - bottom(unlock->subtitle(), unlock), 24);
    }

    // A damaged vault file: a sentence that says what to do, in the danger colour, on a message
    // line that keeps its place and shows all of it.
    void damagedVaultFileSaysWhatToDo() {
        Harness h;
        h.vault.createLocked(goodPassword);
        QFile vaultFile(h.vault.controller->store().vaultPath());
        // Opening for writing also empties the file, so the cut-off JSON below becomes its whole
        // content. The controller is already in the locked state, so the damage comes to light
        // only when the password is tried.
        QVERIFY(vaultFile.open(QIODevice::WriteOnly));
        vaultFile.write("{\"format\":");
        vaultFile.close();
        UnlockScreen *unlock = h.unlock();
        // Both values are taken before the attempt, as the reference for checking that a long
        // message does not shift the layout.
        const int fieldTop = top(unlock->field(), unlock);
        const int lineHeight = unlock->messageLine()->height();
        type(unlock->field(), goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QTRY_VERIFY(!unlock->isBusy());
        const QString message = unlock->messageLine()->text();
        QCOMPARE(message, QStringLiteral("File vault rusak dan tidak ada cadangannya. Pulihkan "
                                         "vault.tesk dari salinanmu sendiri."));
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
        QVERIFY(unlock->field()->text().isEmpty());
        QVERIFY(unlock->field()->hasEditorFocus());
        // Layout changes are posted as events. They are run here so that a field that is going to
        // move has moved before it is measured.
        QCoreApplication::processEvents();
        QCOMPARE(top(unlock->field(), unlock), fieldTop);
        QCOMPARE(unlock->messageLine()->height(), lineHeight);
        const ThemedLabel *line = unlock->messageLine();
        // Compares the height the wrapped text needs at this width with the height the line has: a
        // fixed line may not cut off its last words.
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
    }

    void openingClearsTheField() {
        Harness h;
        h.vault.createLocked(goodPassword);
        QPointer<UnlockScreen> unlock = h.unlock();
        type(unlock->field(), goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
        // The screen hears of the opening a moment after the controller's status turns.
        QTRY_VERIFY(!unlock || unlock->field()->text().isEmpty());
    }

    // A low window scrolls the column; the maker's mark never covers a control.
    void lowWindowScrollsInsteadOfOverlapping() {
        Harness h;
        h.vault.init();
        h.shell.resize(760, 400);
        QCoreApplication::processEvents();
        SetupScreen *setup = h.setup();
        auto *mark = setup->findChild<DeveloperMark *>();
        QVERIFY(mark);
        // The mark starts at or below the lower edge of the scroll area. The two areas do not
        // overlap, so no scroll position can bring a control underneath the mark.
        QVERIFY(top(mark, setup) >=
                bottom(setup->findChild<QScrollArea *>(QStringLiteral("scroll")), setup));
        // At this height the button may lie outside the visible part, so it is scrolled into view
        // before its position is compared with the mark.
        setup->findChild<QScrollArea *>(QStringLiteral("scroll"))
            ->ensureWidgetVisible(setup->createButton());
        QCoreApplication::processEvents();
        QVERIFY(bottom(setup->createButton(), setup) <= top(mark, setup));
    }

    // A failure of the biometric path (here a damaged vault file) is reported like the others
    // and leaves the screen usable.
    void biometricFailureShowsAMessage() {
        test::TouchVault touch;
        // The file is damaged before the shell is built, because the unlock screen begins its
        // biometric attempt without being asked.
        QFile vaultFile(touch.fixture.vaultPath());
        QVERIFY(vaultFile.open(QIODevice::WriteOnly));
        vaultFile.write("{");
        vaultFile.close();
        AppShell shell(*touch.vault);
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
        // The test presses nothing, so the message can only come from the attempt the screen
        // started by itself.
        QTRY_COMPARE(unlock->messageLine()->text(),
                     QStringLiteral("File vault rusak dan tidak ada cadangannya. Pulihkan "
                                    "vault.tesk dari salinanmu sendiri."));
        QVERIFY(!unlock->isBusy());
        QVERIFY(!unlock->touchButton()->isLoading());
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
        // Without a field, the message follows the button as closely as it follows a field.
        QVERIFY(!unlock->field());
        QCOMPARE(top(unlock->messageLine(), unlock) - bottom(unlock->touchButton(), unlock), 10);
    }

    void wrongMasterPassword() {
        // Slow derivation, so that the attempt is still running when the busy message and its
        // colour are read after Enter.
        Harness h(TestVault::slowKdf);
        h.vault.createLocked(goodPassword);
        UnlockScreen *unlock = h.unlock();
        QVERIFY(unlock);
        QCOMPARE(unlock->subtitle()->text(), QStringLiteral("Vault terkunci"));
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QVERIFY(unlock->field()->hasEditorFocus());
        QVERIFY(!unlock->masterLink()->isVisible());

        // An empty field ignores Enter and the arrow button.
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        press(unlock->field()->suffix());
        QVERIFY(!unlock->isBusy());

        type(unlock->field(), QStringLiteral("bukan-ini-passwordnya"));
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QVERIFY(unlock->isBusy());
        QCOMPARE(unlock->messageLine()->text(), QStringLiteral("Membuka vault…"));
        // Progress is written in the muted colour, while the failure that replaces it on the same
        // line uses the danger colour.
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).textMuted);
        QTRY_VERIFY(!unlock->isBusy());
        QVERIFY(unlock->field()->text().isEmpty());
        QCOMPARE(unlock->messageLine()->text(), QStringLiteral("Master password salah"));
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
        QVERIFY(unlock->field()->hasEditorFocus());
    }

    void busyIgnoresASecondAttempt() {
        Harness h(TestVault::slowKdf);
        h.vault.createLocked(goodPassword);
        UnlockScreen *unlock = h.unlock();
        type(unlock->field(), QStringLiteral("salah-satu-dua"));
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QVERIFY(unlock->isBusy());
        // The right password is put in while the wrong one is still being checked, so the outcome
        // tells which of the two attempts counted.
        unlock->field()->setText(goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QTRY_VERIFY(!unlock->isBusy());
        // Had the second Enter been started, or kept for later, the right password would have
        // opened the vault. Still being locked, with the message for a wrong password, shows that
        // it was dropped.
        QCOMPARE(h.vault.controller->status(), VaultStatus::locked);
        QCOMPARE(unlock->messageLine()->text(), QStringLiteral("Master password salah"));
    }

    void lockWhileOpeningLeavesTheScreenUsable() {
        Harness h(TestVault::slowKdf);
        h.vault.createLocked(goodPassword);
        type(h.unlock()->field(), goodPassword);
        QTest::keyClick(h.unlock()->field()->editor(), Qt::Key_Return);
        // The host's lock call lands as soon as the vault is open, before the screen resumes.
        while (h.vault.controller->status() != VaultStatus::unlocked)
            QCoreApplication::processEvents();
        h.vault.controller->lock();
        // The screen is fetched again each time, as the change of status may have replaced the one
        // the password was typed into.
        QTRY_VERIFY(!h.unlock()->isBusy());
        QCOMPARE(h.shell.currentKey(), QStringLiteral("locked"));
        QVERIFY(h.unlock()->field());
    }

    void rightMasterPasswordOpensTheVault() {
        Harness h;
        h.vault.createLocked(goodPassword);
        type(h.unlock()->field(), goodPassword);
        // The button inside the field submits just as Enter does.
        press(h.unlock()->field()->suffix());
        QTRY_COMPARE(h.shell.currentKey(), QStringLiteral("home"));
    }

    void pinFieldTakesDigitsAndSubmitsAtTheSixth() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
        QVERIFY(unlock->isQuick());
        QCOMPARE(unlock->subtitle()->text(), QStringLiteral("Terkunci"));
        QCOMPARE(unlock->fieldKey(), QStringLiteral("pin"));
        QVERIFY(unlock->masterLink()->isVisible());
        // The letters are dropped one by one and the digits 2, 5, 8, 0 and 3 remain. That is five,
        // one short of a PIN, so the vault must still be locked.
        type(unlock->field(), QStringLiteral("25a8b0c3"));
        QCOMPARE(unlock->field()->text(), QStringLiteral("25803"));
        QCOMPARE(h.vault.controller->status(), VaultStatus::locked);
        // The sixth digit completes 258036 and submits without Enter.
        type(unlock->field(), QStringLiteral("6"));
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
    }

    void wrongPinsCountDownThenLockOut() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
        // Three attempts are allowed in all: after the first, two are left, after the second, one.
        // The third is handled below the loop because it changes the screen.
        const QStringList expected{QStringLiteral("PIN salah · sisa 2 percobaan"),
                                   QStringLiteral("PIN salah · sisa 1 percobaan")};
        for (const QString &message : expected) {
            // Six digits submit by themselves. The next round relies on the field having been
            // emptied and still having the focus, which the checks below confirm.
            type(unlock->field(), QStringLiteral("111111"));
            QTRY_COMPARE(unlock->messageLine()->text(), message);
            QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
            QVERIFY(unlock->field()->text().isEmpty());
            QCOMPARE(unlock->fieldKey(), QStringLiteral("pin"));
            QVERIFY(unlock->field()->hasEditorFocus());
        }
        // The third wrong PIN ends quick unlocking: the field turns into the master password
        // field, ready for typing, and the link to it disappears because it has nothing left to
        // offer.
        type(unlock->field(), QStringLiteral("111111"));
        QTRY_COMPARE(unlock->messageLine()->text(),
                     QStringLiteral("3 kali salah PIN. Masukkan master password."));
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QCOMPARE(unlock->subtitle()->text(), QStringLiteral("Vault terkunci"));
        QVERIFY(unlock->field()->hasEditorFocus());
        QVERIFY(!unlock->masterLink()->isVisible());
    }

    void expiredWindowFallsBackToMaster() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
        QCOMPARE(unlock->fieldKey(), QStringLiteral("pin"));
        // Moves the test's clock forward by exactly the length of the window, so the limit itself
        // already counts as expired. The PIN typed next is the right one and is still refused.
        h.vault.now = h.vault.now.addUsecs(VaultController::quickUnlockWindowUsecs);
        type(unlock->field(), QString::fromLatin1(pin));
        QTRY_COMPARE(unlock->messageLine()->text(),
                     QStringLiteral("Sesi buka cepat berakhir. Masukkan master password."));
        // An expired session is no mistake by the user, so the notice is muted and not in the
        // danger colour.
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).textMuted);
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QCOMPARE(h.vault.controller->status(), VaultStatus::locked);
    }

    void useMasterPasswordLink() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
        // Two digits are too few to submit. They must not be carried over into the master password
        // field when the link is pressed.
        type(unlock->field(), QStringLiteral("12"));
        press(unlock->masterLink());
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QVERIFY(unlock->field()->text().isEmpty());
        QVERIFY(unlock->field()->hasEditorFocus());
        QVERIFY(!unlock->masterLink()->isVisible());
        QVERIFY(!unlock->touchButton()->isVisible());
        type(unlock->field(), goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QTRY_COMPARE(h.shell.currentKey(), QStringLiteral("home"));

        // The next lock offers the PIN again.
        h.vault.controller->lock();
        QCOMPARE(h.unlock()->fieldKey(), QStringLiteral("pin"));
    }
};

// Supplies main() with a QApplication and runs the slots. The .moc file has to be included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLockScreens)
#include "test_lock_screens.moc"
