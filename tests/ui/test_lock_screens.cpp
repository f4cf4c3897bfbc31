#include "ui/ui_vault.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/shell/app_shell.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::TestVault;

namespace {

constexpr char pin[] = "258036";

// A shell in a shown, active window, on a controller the test drives.
struct Harness {
    TestVault vault;
    AppShell shell{*vault.controller};

    explicit Harness(std::function<KdfParams()> kdf = TestVault::quickKdf) : vault(std::move(kdf)) {
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
    }
    SetupScreen *setup() { return qobject_cast<SetupScreen *>(shell.currentScreen()); }
    UnlockScreen *unlock() { return qobject_cast<UnlockScreen *>(shell.currentScreen()); }
};

void type(AppTextField *field, const QString &text) {
    QTest::keyClicks(field->editor(), text);
}

void press(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
}

} // namespace

class TestLockScreens : public QObject {
    Q_OBJECT
private slots:
    // Setup screen

    void setupProblems_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("nine characters")
            << QStringLiteral("Xk9#mQ2!z") << QString() << QStringLiteral("Minimal 10 karakter");
        QTest::newRow("ten, weak") << QStringLiteral("aaaaabbbbb") << QStringLiteral("aaaaabbbbb")
                                   << QStringLiteral("Terlalu mudah ditebak");
        QTest::newRow("common with digits")
            << QStringLiteral("password12345") << QStringLiteral("password12345")
            << QStringLiteral("Terlalu mudah ditebak");
        QTest::newRow("different confirmation") << goodPassword << QStringLiteral("Kebun-Teh")
                                                << QStringLiteral("Konfirmasi belum sama");
        QTest::newRow("good") << goodPassword << goodPassword << QString();
    }

    void setupProblems() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, problem);
        Harness h;
        h.vault.init();
        SetupScreen *setup = h.setup();
        QVERIFY(setup);
        type(setup->passwordField(), password);
        type(setup->confirmField(), confirmation);
        QCOMPARE(setup->problemLine()->text(), problem);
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
        QVERIFY(!setup->isReady());

        // Enter in the confirmation field without the acknowledgement does nothing.
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
        QVERIFY(!setup->isBusy());

        // A click on the row toggles; a click on the box sets the box's new value.
        press(setup->acknowledgement());
        QVERIFY(setup->isAcknowledged());
        QVERIFY(setup->createButton()->isActive());
        auto *box = setup->acknowledgement()->findChild<QWidget *>(QStringLiteral("checkbox"));
        QVERIFY(box);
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
        QTest::keyClick(setup->passwordField()->editor(), Qt::Key_Tab);
        QVERIFY(setup->confirmField()->hasEditorFocus());
        type(setup->confirmField(), goodPassword);
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Tab);
        QVERIFY(setup->acknowledgement()->hasFocus());
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        QVERIFY(setup->isAcknowledged());
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Space);
        QVERIFY(!setup->isAcknowledged());
        // Enter on the row submits under the same rules as Enter in the confirmation field.
        QTest::keyClick(setup->acknowledgement(), Qt::Key_Return);
        QVERIFY(!setup->isBusy());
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
        QCOMPARE(passphrase.split(QLatin1Char('-')).size(), 5);
        QVERIFY(setup->confirmField()->text() == passphrase);
        QVERIFY(setup->isShown());
        QCOMPARE(setup->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(setup->confirmField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(setup->showToggle()->toolTip(), QStringLiteral("Sembunyikan"));
        QVERIFY(setup->problemLine()->text().isEmpty());
        QVERIFY(!setup->createButton()->isActive());
        press(setup->acknowledgement());
        QVERIFY(setup->createButton()->isActive());

        press(setup->showToggle());
        QCOMPARE(setup->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(setup->showToggle()->toolTip(), QStringLiteral("Tampilkan"));
    }

    void createShowsBusyAndMakesTheVault() {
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
        QVERIFY(QCoro::waitFor(h.vault.controller->unlock(goodPassword)));
    }

    // Unlock screen

    void wrongMasterPassword() {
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
        unlock->field()->setText(goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QTRY_VERIFY(!unlock->isBusy());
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
        QTRY_VERIFY(!h.unlock()->isBusy());
        QCOMPARE(h.shell.currentKey(), QStringLiteral("locked"));
        QVERIFY(h.unlock()->field());
    }

    void rightMasterPasswordOpensTheVault() {
        Harness h;
        h.vault.createLocked(goodPassword);
        type(h.unlock()->field(), goodPassword);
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
        type(unlock->field(), QStringLiteral("25a8b0c3"));
        QCOMPARE(unlock->field()->text(), QStringLiteral("25803"));
        QCOMPARE(h.vault.controller->status(), VaultStatus::locked);
        type(unlock->field(), QStringLiteral("6"));
        QTRY_COMPARE(h.vault.controller->status(), VaultStatus::unlocked);
    }

    void wrongPinsCountDownThenLockOut() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
        const QStringList expected{QStringLiteral("PIN salah · sisa 2 percobaan"),
                                   QStringLiteral("PIN salah · sisa 1 percobaan")};
        for (const QString &message : expected) {
            type(unlock->field(), QStringLiteral("111111"));
            QTRY_COMPARE(unlock->messageLine()->text(), message);
            QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).danger);
            QVERIFY(unlock->field()->text().isEmpty());
            QCOMPARE(unlock->fieldKey(), QStringLiteral("pin"));
            QVERIFY(unlock->field()->hasEditorFocus());
        }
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
        h.vault.now = h.vault.now.addUsecs(VaultController::quickUnlockWindowUsecs);
        type(unlock->field(), QString::fromLatin1(pin));
        QTRY_COMPARE(unlock->messageLine()->text(),
                     QStringLiteral("Sesi buka cepat berakhir. Masukkan master password."));
        QCOMPARE(unlock->messageLine()->color(), AppColors::of(unlock).textMuted);
        QCOMPARE(unlock->fieldKey(), QStringLiteral("master"));
        QCOMPARE(h.vault.controller->status(), VaultStatus::locked);
    }

    void useMasterPasswordLink() {
        Harness h;
        h.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        UnlockScreen *unlock = h.unlock();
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

QTEST_MAIN(TestLockScreens)
#include "test_lock_screens.moc"
