/*
 * Drives a real AppShell over a TestVault's controller and checks which screen, keyboard focus and
 * colours it shows. The tests act on the controller, then read the result back through currentKey
 * and currentScreen. The vault is declared before the shell in each test, so the shell is
 * destroyed before the controller it was given. Fades and theme changes end in later turns of the
 * event loop, so their results are polled with the QTRY macros.
 */
#include "ui/ui_vault.h"

#include "ui/controls/app_text_field.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/overlay.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/cross_fade.h"
#include "ui/shell/theme_controller.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::TestVault;

namespace {

// The point is in the widget's logical coordinates, while the grabbed image is in device pixels:
// at a ratio of 2, {12, 12} reads pixel (24, 24).
QColor pixelAt(QWidget *widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point * widget->devicePixelRatioF());
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void showsTheScreenOfEachStatus() {
        TestVault vault;
        AppShell shell(*vault.controller);
        shell.resize(1120, 720);
        shell.show();
        // The shell is built before init here, as the loading state is gone once init has
        // finished.
        QCOMPARE(shell.currentKey(), QStringLiteral("loading"));
        vault.init();
        QCOMPARE(shell.currentKey(), QStringLiteral("setup"));
        QVERIFY(qobject_cast<SetupScreen *>(shell.currentScreen()));
        // Creating a vault also leaves it unlocked, so home follows without an unlock.
        QCoro::waitFor(vault.controller->create(goodPassword));
        QCOMPARE(shell.currentKey(), QStringLiteral("home"));
        vault.controller->lock();
        QCOMPARE(shell.currentKey(), QStringLiteral("locked"));
        QVERIFY(qobject_cast<UnlockScreen *>(shell.currentScreen()));
    }

    void notificationKeepsScreenState() {
        TestVault vault;
        vault.init();
        AppShell shell(*vault.controller);
        shell.show();
        auto *setup = qobject_cast<SetupScreen *>(shell.currentScreen());
        QVERIFY(setup);
        QTest::keyClicks(setup->passwordField()->editor(), QStringLiteral("sebagian"));
        // The status is the same as before, so the shell has to keep the very same screen object;
        // a rebuilt one would lose the half-typed password.
        emit vault.controller->changed();
        QCOMPARE(shell.currentScreen(), setup);
        QCOMPARE(setup->passwordField()->text(), QStringLiteral("sebagian"));
    }

    void changeOfKeyGivesFreshState() {
        TestVault vault;
        vault.createLocked(goodPassword);
        AppShell shell(*vault.controller);
        shell.show();
        // A QPointer turns null when the screen is deleted, which the last check of this test
        // polls for.
        QPointer<UnlockScreen> first = qobject_cast<UnlockScreen *>(shell.currentScreen());
        QVERIFY(first);
        QTest::keyClicks(first->field()->editor(), QStringLiteral("setengah"));
        // The status goes from locked through unlocked back to locked. The key ends up equal to
        // the first one, yet the half-typed text must not come back.
        QVERIFY(QCoro::waitFor(vault.controller->unlock(goodPassword)));
        vault.controller->lock();
        auto *second = qobject_cast<UnlockScreen *>(shell.currentScreen());
        QVERIFY(second && second != first);
        QVERIFY(second->field()->text().isEmpty());
        // The old screen is thrown away once the cross-fade has ended.
        QTRY_VERIFY(!first);
    }

    // The new screen has the keyboard from the turn it appears in, while the window still shows
    // the fade's pictures: what is typed meanwhile lands there, and shows once the fade has ended.
    void keysTypedDuringTheFadeReachTheNewScreen_data() {
        // True types inside the controller's changed signal, false types with the fade's animation
        // halted halfway.
        QTest::addColumn<bool>("beforeThePicture");
        QTest::newRow("in the turn of the switch") << true;
        QTest::newRow("mid-fade") << false;
    }

    void keysTypedDuringTheFadeReachTheNewScreen() {
        QFETCH(bool, beforeThePicture);
        TestVault vault;
        vault.createLocked(goodPassword);
        AppShell shell(*vault.controller);
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        // Set before the keys are sent, so a further changed signal does not type again. It is
        // checked at the end, because a handler that never ran would otherwise go unnoticed.
        bool typed = false;
        const auto type = [&] {
            typed = true;
            auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
            // A failing QVERIFY in here records the failure but returns from the lambda only.
            QVERIFY(home && shell.findChild<CrossFade *>());
            // Keys go to whatever has the focus, as from a real keyboard. This needs the active
            // window awaited above, since without one there is no focus widget.
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && (focus == home || home->isAncestorOf(focus)));
            QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
            // The focus is asked for again because Ctrl+F moves it to the search field.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gh"));
        };
        // Direct connections run in the order they were made. Connecting after the shell is built
        // lets the slots it connected in its constructor run first, so home is already the current
        // screen when the keys are typed.
        if (beforeThePicture)
            connect(vault.controller.get(), &VaultController::changed, &shell, [&] {
                if (!typed && vault.controller->status() == VaultStatus::unlocked)
                    type();
            });
        QVERIFY(QCoro::waitFor(vault.controller->unlock(goodPassword)));
        if (!beforeThePicture) {
            QTRY_VERIFY(shell.findChild<QVariantAnimation *>());
            auto *fade = shell.findChild<QVariantAnimation *>();
            // Pausing keeps the fade from running out while the keys are typed, however slow the
            // machine is.
            fade->pause();
            fade->setCurrentTime(AppShell::crossFadeMs / 2);
            type();
            fade->resume();
        }
        QVERIFY(typed);
        QTRY_VERIFY(!shell.findChild<CrossFade *>());
        QVERIFY(!shell.findChild<UnlockScreen *>());
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        QVERIFY(home && home->isVisible());
        QVERIFY(home->listPane()->searchField()->hasEditorFocus());
        // Only "gh" arrives: the F belonged to the shortcut and is not text.
        QCOMPARE(home->listPane()->searchText(), QStringLiteral("gh"));
    }

    void everyColourLookupSucceedsInBothThemes_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }

    void everyColourLookupSucceedsInBothThemes() {
        QFETCH(Brightness, brightness);
        TestVault vault;
        vault.init();
        AppShell shell(*vault.controller);
        shell.theme().setBrightness(brightness);
        const AppColors &expected = AppColors::forBrightness(brightness);
        // The brightness was set after the screen was built, so the new colours may take some
        // turns to arrive.
        QTRY_VERIFY(AppColors::of(shell.currentScreen()) == expected);
        // A field inside the screen is asked, so the lookup has to work from a nested widget too.
        const auto *field = qobject_cast<SetupScreen *>(shell.currentScreen())->confirmField();
        const AppColors seen = AppColors::of(field);
        // Each role is a pointer to a member of AppColors, so the same role can be read from both
        // sets. A role must be valid, fully opaque and equal to the expected one.
        for (auto role : appColorRoles) {
            QVERIFY((seen.*role).isValid());
            QCOMPARE((seen.*role).alpha(), 255);
            QCOMPARE(seen.*role, expected.*role);
        }
        // Outside any themed root the light set answers.
        QWidget loose;
        QVERIFY(AppColors::of(&loose) == AppColors::light());
    }

    // Without a desktop portal the lightness of the system palette decides, also while running.
    void followsTheSystemPalette() {
        // The palette belongs to the whole application, so it is kept to be put back. The last
        // check also relies on it being a light one.
        const QPalette original = QGuiApplication::palette();
        TestVault vault;
        vault.init();
        AppShell shell(*vault.controller);
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(dark);
        QTRY_VERIFY(AppColors::of(shell.currentScreen()) == AppColors::dark());
        QApplication::setPalette(original);
        QTRY_VERIFY(AppColors::of(shell.currentScreen()) == AppColors::light());
    }

    void brightnessChangeRestylesScreenAndDialog() {
        TestVault vault;
        vault.init();
        AppShell shell(*vault.controller);
        shell.theme().setBrightness(Brightness::light);
        // Lets a running transition end, with 50 ms to spare, so the light colours have settled
        // before the dialog opens.
        QTest::qWait(ThemeController::transitionMs + 50);
        shell.resize(1120, 720);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // The dialog is already there when this call returns, as the next lookup shows. The task
        // is kept to read the answer later.
        auto pending =
            confirm(shell.currentScreen(), QStringLiteral("Pesan"), QStringLiteral("Judul"));
        auto *dialog = shell.currentScreen()->findChild<DialogOverlay *>();
        QVERIFY(dialog);
        QTRY_COMPARE(pixelAt(dialog->card(), {12, 12}), AppColors::light().background);

        shell.theme().setBrightness(Brightness::dark);
        QTRY_COMPARE(pixelAt(dialog->card(), {12, 12}), AppColors::dark().background);
        // The barrier dims the dark page the same way as the light one.
        QTRY_COMPARE(pixelAt(&shell, {4, 4}), QColor(8, 8, 9));
        dialog->dismiss();
        // Dismissing counts as a refusal, so the task yields false.
        QVERIFY(!QCoro::waitFor(std::move(pending)));
        // With the barrier gone, the same pixel shows the page's undimmed background.
        QTRY_COMPARE(pixelAt(&shell, {4, 4}), AppColors::dark().background);
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
