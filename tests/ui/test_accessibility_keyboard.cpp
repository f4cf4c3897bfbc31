// The keyboard never goes dead and no keystroke is lost: after an unlock, after a click anywhere
// in a dialog, and a password field never deletes what it cannot copy.
#include "ui/dialog_harness.h"

#include "ui/controls/app_icon_button.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString pin = QStringLiteral("258036");

QWidget *focused() {
    return QApplication::focusWidget();
}

void typeAtFocus(const QString &text) {
    QVERIFY(focused());
    QTest::keyClicks(focused(), text);
}

// A vault with a PIN, locked, in a shown shell on its unlock screen.
struct LockedShell {
    TestVault vault;
    AppShell shell{*vault.controller};

    LockedShell() {
        vault.createLocked(goodPassword, pin);
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
    }

    // Once the unlock screen has faded out and gone.
    void waitForHome() {
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("home"));
        QTRY_VERIFY(!shell.findChild<UnlockScreen *>());
    }
};

// The menu of a line edit, as a right click opens it.
QMenu *openContextMenu(QLineEdit *line) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                            line->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(line, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *menuAction(QMenu *menu, QKeySequence::StandardKey key) {
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions())
        if (action->text().endsWith(u'\t' + shortcut))
            return action;
    return nullptr;
}

} // namespace

class TestAccessibilityKeyboard : public QObject {
    Q_OBJECT
private slots:
    // The unlock screen fades out while the vault is already open: it must not take the focus
    // on its way, or the shortcuts of the home screen hear nothing.
    void keysWorkAfterAnUnlock_data() {
        QTest::addColumn<bool>("withPin");
        QTest::newRow("PIN") << true;
        QTest::newRow("master password") << false;
    }

    void keysWorkAfterAnUnlock() {
        QFETCH(bool, withPin);
        LockedShell s;
        auto *unlock = qobject_cast<UnlockScreen *>(s.shell.currentScreen());
        QVERIFY(unlock);
        if (!withPin)
            QTest::mouseClick(unlock->masterLink(), Qt::LeftButton, {}, QPoint(3, 3));
        typeAtFocus(withPin ? pin : goodPassword);
        if (!withPin)
            QTest::keyClick(focused(), Qt::Key_Return);
        s.waitForHome();
        auto *home = qobject_cast<HomeScreen *>(s.shell.currentScreen());
        QVERIFY(focused());
        QVERIFY(home->isAncestorOf(focused()) || focused() == home);

        QTest::keyClick(focused(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(home->listPane()->searchField()->hasEditorFocus());
        typeAtFocus(QStringLiteral("gh"));
        QCOMPARE(home->listPane()->searchText(), QStringLiteral("gh"));
        QTest::keyClick(focused(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(s.vault.controller->status(), VaultStatus::locked);
    }

    // Setting the PIN replaces the button that opened its dialog: the keyboard stays with the
    // screen, and the lock shortcut still acts.
    void keysWorkAfterTheOpenerOfADialogWent() {
        OpenVault v;
        QTest::keyClick(focused(), Qt::Key_5, Qt::ControlModifier);
        AppButton *setPin = nullptr;
        for (AppButton *button : v.home()->findChildren<AppButton *>())
            if (button->label() == QStringLiteral("Atur PIN") && button->isVisible())
                setPin = button;
        QVERIFY(setPin);
        setPin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(setPin, Qt::Key_Return);
        QVERIFY(v.dialog(QStringLiteral("pinDialog")));
        typeAtFocus(pin);
        QTest::keyClick(focused(), Qt::Key_Tab);
        typeAtFocus(pin);
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(v.controller().settings().pinHash.has_value());
        QTRY_VERIFY(!v.dialog(QStringLiteral("pinDialog")));
        QTRY_VERIFY(focused());
        QTest::keyClick(focused(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(v.controller().status(), VaultStatus::locked);
    }

    // A click on a part of a dialog that takes no focus leaves the keyboard where it was.
    void clicksInADialogKeepTheTypedText_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("heading") << QStringLiteral("heading");
        QTest::newRow("field label") << QStringLiteral("label");
        QTest::newRow("gap of the card") << QStringLiteral("gap");
        QTest::newRow("favourite star") << QStringLiteral("favorite");
    }

    void clicksInADialogKeepTheTypedText() {
        QFETCH(QString, target);
        OpenVault v;
        QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);
        DialogOverlay *dialog = v.dialog(QStringLiteral("entryEditorDialog"));
        QVERIFY(dialog);
        auto *title = dialog->findChild<AppTextField *>(QStringLiteral("title"));
        QTRY_VERIFY(title->hasEditorFocus());
        typeAtFocus(QStringLiteral("Git"));

        QWidget *card = dialog->card();
        if (target == QStringLiteral("gap")) {
            // Left of the buttons, below the last field.
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, card->height() - 10));
        } else if (target == QStringLiteral("label")) {
            QWidget *label = nullptr;
            for (QLabel *candidate : card->findChildren<QLabel *>())
                if (candidate->text() == QStringLiteral("Website"))
                    label = candidate;
            press(label);
        } else {
            press(card->findChild<QWidget *>(target));
        }
        typeAtFocus(QStringLiteral("Hub"));
        QCOMPARE(title->text(), QStringLiteral("GitHub"));
        QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(v.controller().entries().size(), 1);
        QCOMPARE(v.controller().entries().first().title, QStringLiteral("GitHub"));
    }

    // Without a hook to the clipboard guard a password field offers neither Copy nor Cut, as a
    // toolkit password field does: Cut must never delete what it did not copy.
    void passwordFieldWithoutGuardNeitherCopiesNorCuts_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Ctrl+C") << QStringLiteral("keys") << false;
        QTest::newRow("Ctrl+X") << QStringLiteral("keys") << true;
        QTest::newRow("menu Copy") << QStringLiteral("menu") << false;
        QTest::newRow("menu Cut") << QStringLiteral("menu") << true;
    }

    void passwordFieldWithoutGuardNeitherCopiesNorCuts() {
        QFETCH(QString, how);
        QFETCH(bool, cut);
        TestVault vault;
        AppShell shell(*vault.controller);
        shell.resize(1120, 720);
        shell.show();
        vault.init();
        auto *setup = qobject_cast<SetupScreen *>(shell.currentScreen());
        QVERIFY(setup);
        QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
        type(setup->passwordField(), goodPassword);
        QLineEdit *line = setup->passwordField()->lineEdit();
        line->setFocus();
        line->selectAll();
        const QKeySequence::StandardKey key = cut ? QKeySequence::Cut : QKeySequence::Copy;
        if (how == QStringLiteral("keys")) {
            QTest::keySequence(line, QKeySequence(key));
        } else {
            QMenu *menu = openContextMenu(line);
            QVERIFY(menu);
            QAction *action = menuAction(menu, key);
            QVERIFY(action);
            QVERIFY(!action->isEnabled());
            action->trigger();
            menu->close();
        }
        QCOMPARE(line->text(), goodPassword);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
    }
};

QTEST_MAIN(TestAccessibilityKeyboard)
#include "test_accessibility_keyboard.moc"
