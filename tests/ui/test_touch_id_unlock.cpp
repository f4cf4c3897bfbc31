/*
 * Runs the unlock screen with Touch ID against a fake system host, which is told how the unwrap
 * ends and records the calls it gets. The tests set the outcome, show the shell as the active
 * window so that the prompt starts by itself, then wait for the screen or the vault to react. The
 * number of recorded unwraps tells how often the user would have been prompted.
 */
#include "touch_vault.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"

#include <QGuiApplication>
#include <QTest>

using namespace sepal;
using namespace sepal::test;

namespace {

// The host keeps one set of arguments per call, so the size of the list is the number of prompts.
int unwrapCalls(const FakeSystemHost &host) {
    return host.argumentsOf(QStringLiteral("touchUnwrap")).size();
}

// The automatic prompt needs a window in the foreground. A failing QVERIFY returns from this
// helper only, and the calling test goes on with the failure recorded.
void showActive(AppShell &shell) {
    shell.resize(1120, 720);
    shell.show();
    shell.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shell));
}

} // namespace

class TestTouchIdUnlock : public QObject {
    Q_OBJECT
private slots:
    void onlyBiometricOffersNoFieldUntilMasterIsChosen() {
        TouchVault touch;
        QVERIFY(touch.vault->canUseTouchId());
        // Set before the shell is shown, because the prompt starts without any further action from
        // the test.
        touch.host.failUnwrapWith(QStringLiteral("cancel"));
        AppShell shell(*touch.vault);
        auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
        QVERIFY(unlock);
        QCOMPARE(unlock->subtitle()->text(), QStringLiteral("Terkunci"));
        QVERIFY(!unlock->field());
        // The shell is not shown yet, so isVisible would be false for everything; isVisibleTo asks
        // whether the button would appear along with its screen.
        QVERIFY(unlock->touchButton()->isVisibleTo(unlock));
        QCOMPARE(unlock->touchButton()->label(), QStringLiteral("Buka dengan Touch ID"));
        QVERIFY(unlock->masterLink()->isVisibleTo(unlock));

        // Shown in the foreground: one automatic prompt, which the user cancels.
        showActive(shell);
        QTRY_COMPARE(unwrapCalls(touch.host), 1);
        QTRY_VERIFY(!unlock->isBusy());
        // A cancelled prompt is the user's own choice and leaves no message, unlike the errors in
        // biometricOutcomes.
        QVERIFY(unlock->messageLine()->text().isEmpty());
        // Coming back to the foreground does not prompt again.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Gives an unwanted second prompt time to reach the host before the calls are counted.
        QTest::qWait(50);
        QCOMPARE(unwrapCalls(touch.host), 1);

        QTest::mouseClick(unlock->masterLink(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QVERIFY(unlock->field()->hasEditorFocus());
        QVERIFY(!unlock->touchButton()->isVisibleTo(unlock));
    }

    // Pairs the error the host reports with the exact text the user reads.
    void biometricOutcomes_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("fingerprints changed")
            << QStringLiteral("invalidated")
            << QStringLiteral("Daftar sidik jari di Mac berubah. Masukkan master password.");
        QTest::newRow("unavailable") << QStringLiteral("not_available")
                                     << QStringLiteral("Touch ID tidak bisa dipakai saat ini.");
    }

    void biometricOutcomes() {
        QFETCH(QString, error);
        QFETCH(QString, message);
        TouchVault touch;
        touch.host.failUnwrapWith(error);
        AppShell shell(*touch.vault);
        showActive(shell);
        auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
        QTRY_COMPARE(unlock->messageLine()->text(), message);
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
        QVERIFY(!unlock->isBusy());
        // A message wider than the column wraps instead of being cut off.
        const ThemedLabel *line = unlock->messageLine();
        // Polled because the label gets its final height only once the layout has run again for
        // the new text.
        QTRY_VERIFY(line->heightForWidth(line->width()) <= line->height());
        // Measures the text from the font alone, in a box of the label's width and ample height.
        // Wrapping breaks between words, so a single word that is too long would show up as excess
        // width.
        const QRect needed = line->fontMetrics().boundingRect(
            QRect(0, 0, line->width(), 1000), Qt::TextWordWrap | Qt::AlignHCenter, message);
        QVERIFY(needed.width() <= line->width());
        QVERIFY(needed.height() <= line->height());
    }

    void biometricUnlockOpensTheVault() {
        TouchVault touch;
        AppShell shell(*touch.vault);
        showActive(shell);
        // No failure was set on the host, so the one automatic prompt opens the vault without any
        // input.
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("home"));
        QCOMPARE(unwrapCalls(touch.host), 1);
    }
};

QTEST_MAIN(TestTouchIdUnlock)
#include "test_touch_id_unlock.moc"
