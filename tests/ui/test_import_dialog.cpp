/*
 * Drives the CSV import dialog over an open vault, from choosing a file through the preview to the
 * finished import, and checks what the vault then holds. ImportHarness replaces the file picker
 * with one that takes paths from a queue, so a path has to be queued before the pick button is
 * pressed. The stage is recognised by the button that is visible: pick, import or finish. Reading
 * and saving run as coroutines, so the tests poll for the next stage while the event loop runs.
 * The picker is a program-wide setting, which the harness clears when it is destroyed.
 */
#include "ui/dialog_harness.h"

#include "ui/controls/themed_label.h"
#include "ui/screens/import_dialog.h"
#include "ui/shell/platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>

#include <deque>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace sepal;
using namespace sepal::test;

namespace {

const QString notAnExport =
    QStringLiteral("File ini bukan ekspor password (kolom \"password\" tidak ditemukan).");
const QString unreadable = QStringLiteral(
    "File tidak bisa dibaca. Pastikan file masih ada dan kamu punya izin untuk membukanya.");

// The rows are deliberately not in title order, so the preview, which keeps the file's order, can
// be told from the vault, which sorts by title.
const QByteArray threeLogins = "name,url,username,password\n"
                               "Zeta,https://zeta.example/login,zed,Zeta-Pass-1\n"
                               "Alpha,https://alpha.example,al,Alpha-Pass-2\n"
                               "Mid,https://mid.example,mia,Mid-Pass-3\n";

// The import dialog over an open vault, with a file picker that hands out the paths a test
// queues (an empty one is a cancelled pick).
struct ImportHarness : OpenVault {
    QTemporaryDir files;
    std::deque<QString> picks;
    QList<QString> filters;
    // Set when showImportDialog() has returned to its caller, which is a stronger sign than the
    // dialog no longer being visible.
    bool closed = false;

    ImportHarness() {
        // The picker refers to this harness, which is why the destructor has to remove it. It also
        // records each filter, so a test can see how often the picker was opened and with what.
        setFilePicker([this](QWidget *, QString filter) -> QCoro::Task<QString> {
            filters.append(filter);
            QString path = picks.empty() ? QString() : picks.front();
            if (!picks.empty())
                picks.pop_front();
            co_return path;
        });
        open();
    }
    ~ImportHarness() {
        // The waiting coroutine hears of the close while this harness is still whole.
        delete importDialog();
        // Comes after the dialog's deletion, so no dialog of this harness is left that could still
        // ask the old picker.
        setFilePicker(nullptr);
    }

    void open() {
        closed = false;
        // What the coroutine needs is passed as parameters and not captured: the lambda object is
        // gone at the end of this statement, while the coroutine goes on waiting for the dialog.
        // Parameters live in the coroutine's own frame.
        [](QWidget *context, VaultController &controller, bool &done) -> QCoro::Task<> {
            co_await showImportDialog(context, controller);
            done = true;
        }(shell.currentScreen(), controller(), closed);
    }

    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, and ends the run, because a test with a damaged
        // input file would say nothing.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write a test file");
        return path;
    }

    DialogOverlay *importDialog() const { return dialog(QStringLiteral("importDialog")); }
    // Looks the dialog up at every call and gives null once it has closed, so tests can ask for a
    // part at any stage.
    template <typename T = QWidget> T *part(const QString &name) const {
        DialogOverlay *shown = importDialog();
        return shown ? shown->findChild<T *>(name) : nullptr;
    }
    // A hidden label reads as empty, the same as a missing one. Tests use this to check that an
    // error or a notice is not shown.
    QString text(const QString &name) const {
        auto *label = part<ThemedLabel>(name);
        return label && label->isVisible() ? label->text() : QString();
    }
    bool inStage(const QString &button) const {
        auto *found = part<AppButton>(button);
        return found && found->isVisible();
    }

    // Returns at the stage the file leads to: the preview for a readable export, the first stage
    // again after an error or a cancelled pick. The button may vanish with its stage, so a missing
    // one also counts as finished loading.
    void pick(const QString &path) {
        picks.push_back(path);
        press(part<AppButton>(QStringLiteral("pick")));
        QTRY_VERIFY(!part<AppButton>(QStringLiteral("pick")) ||
                    !part<AppButton>(QStringLiteral("pick"))->isLoading());
        // The stage that follows is shown once its page has been laid out.
        QTRY_VERIFY(inStage(QStringLiteral("pick")) || inStage(QStringLiteral("import")));
    }

    // Expects the import to succeed. Tests about failing or interrupted saves press the button
    // themselves.
    void importAll() {
        press(part<AppButton>(QStringLiteral("import")));
        QTRY_VERIFY(inStage(QStringLiteral("finish")));
    }

    QStringList titles() const {
        QStringList all;
        for (const Entry &entry : vault.controller->entries())
            all << entry.title;
        return all;
    }

    // What the vault file holds: the titles after a lock and an unlock with the master password.
    QStringList storedTitles() {
        controller().lock(true);
        // A vault that does not open gives a marker title, so the comparison in the test fails
        // with a readable reason instead of an empty list.
        if (!QCoro::waitFor(controller().unlock(goodPassword)))
            return {QStringLiteral("<did not open>")};
        return titles();
    }
};

} // namespace

class TestImportDialog : public QObject {
    Q_OBJECT
private slots:
    void introExplainsAndACancelledPickChangesNothing() {
        ImportHarness h;
        QVERIFY(h.importDialog());
        QCOMPARE(h.importDialog()->card()->width(), 440);
        QCOMPARE(h.text(QStringLiteral("step1")), QStringLiteral("Buka Chrome, lalu ketik "));
        QCOMPARE(h.text(QStringLiteral("chromeAddress")),
                 QStringLiteral("chrome://password-manager/settings"));
        QCOMPARE(h.text(QStringLiteral("step2")),
                 QStringLiteral("Pilih \"Export passwords\" → \"Download file\""));
        QCOMPARE(h.text(QStringLiteral("step3")),
                 QStringLiteral("Pilih file .csv yang terunduh di sini"));
        QCOMPARE(h.part<AppButton>(QStringLiteral("pick"))->label(),
                 QStringLiteral("Pilih file CSV"));
        // An empty path is a cancelled pick. The single filter recorded shows that the picker was
        // really opened, and once.
        h.pick(QString());
        QCOMPARE(h.filters, QList<QString>({QStringLiteral("CSV (*.csv)")}));
        QVERIFY(h.inStage(QStringLiteral("pick")));
        QVERIFY(h.text(QStringLiteral("error")).isEmpty());

        press(h.part<AppButton>(QStringLiteral("cancel")));
        QTRY_VERIFY(h.closed);
    }

    void filesThatAreNoExport_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The byte E9 is an accented letter in Latin-1 but can't be followed by a plain letter in
        // UTF-8. The next row ends on C3, the first byte of a two-byte sequence whose second byte
        // is absent.
        QTest::newRow("not UTF-8") << QByteArray("name,password\nKantor,r\xE9sum\xE9\n");
        QTest::newRow("cut UTF-8 sequence") << QByteArray("name,password\nKantor,caf\xC3");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines") << QByteArray("\n\r\n\n");
        // This file is well-formed CSV; it is refused because of its header alone.
        QTest::newRow("no password column") << QByteArray("name,url\nKantor,kantor.example\n");
    }

    void filesThatAreNoExport() {
        QFETCH(QByteArray, bytes);
        ImportHarness h;
        h.pick(h.write(QStringLiteral("export.csv"), bytes));
        QVERIFY(h.inStage(QStringLiteral("pick")));
        QCOMPARE(h.text(QStringLiteral("error")), notAnExport);
        // The colour is compared with the theme the dialog itself uses.
        QCOMPARE(h.part<ThemedLabel>(QStringLiteral("error"))->color(),
                 AppColors::of(h.importDialog()).danger);

        // A cancelled pick keeps the error; a valid file clears it and shows the preview.
        h.pick(QString());
        QCOMPARE(h.text(QStringLiteral("error")), notAnExport);
        h.pick(h.write(QStringLiteral("good.csv"), threeLogins));
        QVERIFY(h.inStage(QStringLiteral("import")));
        QVERIFY(h.text(QStringLiteral("error")).isEmpty());
    }

    void unreadableFilesSayWhy_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("gone") << false;
        QTest::newRow("a folder") << true;
    }

    // One row names a file that was never written, the other a folder with the file's name. Both
    // are about reading, so they must give the other message than a file with the wrong content.
    void unreadableFilesSayWhy() {
        QFETCH(bool, folder);
        ImportHarness h;
        const QString path = h.files.filePath(QStringLiteral("export.csv"));
        if (folder)
            QVERIFY(QDir().mkpath(path));
        h.pick(path);
        QVERIFY(h.inStage(QStringLiteral("pick")));
        QCOMPARE(h.text(QStringLiteral("error")), unreadable);
    }

    void headerOnlyGivesNothingNew() {
        ImportHarness h;
        // A header without rows is still a valid export. It leads to the preview with zero counts
        // and an inactive button, not to the error on the first stage.
        h.pick(h.write(QStringLiteral("chrome.csv"), "name,url,username,password\r\n"));
        QCOMPARE(h.text(QStringLiteral("fileName")), QStringLiteral("chrome.csv"));
        QCOMPARE(h.text(QStringLiteral("newCount")), QStringLiteral("0"));
        QCOMPARE(h.text(QStringLiteral("duplicateCount")), QStringLiteral("0"));
        QCOMPARE(h.text(QStringLiteral("withoutPasswordCount")), QStringLiteral("0"));
        QVERIFY(!h.part<QListView>(QStringLiteral("previewList")));
        auto *import = h.part<AppButton>(QStringLiteral("import"));
        QCOMPARE(import->label(), QStringLiteral("Tidak ada yang baru"));
        QVERIFY(!import->isActive());
    }

    void everyRowAlreadyInTheVault() {
        ImportHarness h;
        // The stored login differs from the file's rows in the case of the user name and in the
        // scheme and path of the address. Both rows must still count as duplicates, so neither
        // these differences nor the title "Alpha copy" make a login new.
        QCoro::waitFor(
            h.controller().addAll({Entry::create({.title = QStringLiteral("Alpha"),
                                                  .username = QStringLiteral("AL"),
                                                  .password = QStringLiteral("Alpha-Pass-2"),
                                                  .url = QStringLiteral("alpha.example/x")},
                                                 h.vault.now)}));
        h.pick(h.write(QStringLiteral("again.csv"),
                       "name,url,username,password\n"
                       "Alpha,https://alpha.example,al,Alpha-Pass-2\n"
                       "Alpha copy,http://alpha.example/login,Al,Alpha-Pass-2\n"
                       "No password,https://x.example,x,\n"));
        // The three rows fall into separate counts: none new, two duplicates, and one without a
        // password, which is not counted as a duplicate.
        QCOMPARE(h.text(QStringLiteral("newCount")), QStringLiteral("0"));
        QCOMPARE(h.text(QStringLiteral("duplicateCount")), QStringLiteral("2"));
        QCOMPARE(h.text(QStringLiteral("withoutPasswordCount")), QStringLiteral("1"));
        QCOMPARE(h.part<AppButton>(QStringLiteral("import"))->label(),
                 QStringLiteral("Tidak ada yang baru"));
        QVERIFY(!h.part<AppButton>(QStringLiteral("import"))->isActive());
    }

    void importAddsTheNewLoginsAndSavesThem() {
        ImportHarness h;
        h.pick(h.write(QStringLiteral("passwords.csv"), threeLogins));
        QCOMPARE(h.text(QStringLiteral("newCount")), QStringLiteral("3"));
        auto *list = h.part<QListView>(QStringLiteral("previewList"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 3);
        // File order, not title order.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Zeta"));
        // The list's container may not grow beyond 200 pixels, whatever the number of rows.
        QVERIFY(list->parentWidget()->height() <= 200);
        QCOMPARE(h.part<AppButton>(QStringLiteral("import"))->label(),
                 QStringLiteral("Impor 3 login"));

        h.importAll();
        QCOMPARE(h.text(QStringLiteral("doneTitle")), QStringLiteral("3 login diimpor"));
        QCOMPARE(h.text(QStringLiteral("notice")),
                 QStringLiteral("File passwords.csv berisi semua password dalam teks biasa, tanpa "
                                "enkripsi. Hapus sekarang."));
        QVERIFY(h.inStage(QStringLiteral("deleteCsv")));
        QCOMPARE(h.titles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Mid"),
                                          QStringLiteral("Zeta")}));
        // The same titles are compared again after a lock and an unlock, which shows that the
        // import reached the file and not just the memory.
        QCOMPARE(h.storedTitles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Mid"),
                                                QStringLiteral("Zeta")}));
    }

    // Each stage replaces the buttons; the keyboard follows to the new stage's main button.
    void theKeyboardAloneImports() {
        ImportHarness h;
        // The path is queued directly, because pick() would press the button and wait, and here
        // the Return key has to do that.
        h.picks.push_back(h.write(QStringLiteral("passwords.csv"), threeLogins));
        const auto enter = [] {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_Return);
        };
        // The dialog must take the focus when it opens, as nothing is clicked in this test.
        QCOMPARE(QApplication::focusWidget(), h.part<AppButton>(QStringLiteral("pick")));
        enter();
        QTRY_VERIFY(h.inStage(QStringLiteral("import")));
        enter();
        QTRY_VERIFY(h.inStage(QStringLiteral("finish")));
        QCOMPARE(h.storedTitles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Mid"),
                                                QStringLiteral("Zeta")}));
        enter();
        QTRY_VERIFY(!h.importDialog());
    }

    // The file dialog is a window of its own that may still hold the keyboard when the preview
    // is ready: once the main window is active again, the keys go on to the preview's main
    // button, not to the screen under the dialog.
    void theKeyboardFollowsPastTheFileDialogsWindow() {
        ImportHarness h;
        const QString path = h.write(QStringLiteral("passwords.csv"), threeLogins);
        // A separate top-level window plays the part of the file dialog and takes the activation
        // and the focus while the file is being picked.
        QWidget files;
        auto *name = new QLineEdit(&files);
        // Takes the place of the harness's queue for this test; the harness's destructor removes
        // it as it would its own.
        setFilePicker([&](QWidget *, QString) -> QCoro::Task<QString> {
            files.show();
            QApplication::setActiveWindow(&files);
            name->setFocus();
            co_return path;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(h.inStage(QStringLiteral("import")));
        files.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only now does the main window become active again. The focus must be on the new stage's
        // button, although that stage appeared while another window had the keyboard.
        QApplication::setActiveWindow(&h.shell);
        QCOMPARE(QApplication::focusWidget(), h.part<AppButton>(QStringLiteral("import")));
    }

    // A Bitwarden export: the two-factor secrets reach the vault, an unreadable one is named.
    void twoFactorSecretsComeAlong() {
        ImportHarness h;
        h.pick(h.write(QStringLiteral("bitwarden.csv"),
                       "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                       "login_password,login_totp\n"
                       ",,login,GitHub,,,0,https://github.com,octo,Gh-Pass-1,JBFHX9CSUMMI2IFV\n"));
        // No count of unreadable codes is shown when there is nothing to report.
        QCOMPARE(h.text(QStringLiteral("unreadableTotp")), QString());
        h.importAll();
        // The file holds a bare secret; the vault stores it as an otpauth address with the entry's
        // title as its label.
        QCOMPARE(h.controller().entries().first().totp,
                 QStringLiteral("otpauth://totp/GitHub?secret=JBFHX9CSUMMI2IFV"));

        ImportHarness other;
        other.pick(other.write(QStringLiteral("lastpass.csv"),
                               "url,username,password,totp,extra,name,grouping,fav\n"
                               "https://a.example,a,A-Pass-1,bukan-kode!,,A,,0\n"
                               "https://b.example,b,B-Pass-1,,,B,,0\n"));
        // Both logins count as new although the code of the first can't be read. The second has an
        // empty code field, which is not an unreadable one, so the message below speaks of one.
        QCOMPARE(other.text(QStringLiteral("newCount")), QStringLiteral("2"));
        QCOMPARE(other.text(QStringLiteral("unreadableTotp")),
                 QStringLiteral("1 kode 2FA tidak terbaca; loginnya tetap diimpor tanpa kode itu"));
    }

    void deletionZeroesAndRemovesTheFile() {
        ImportHarness h;
        const QString path = h.write(QStringLiteral("passwords.csv"), threeLogins);
        h.pick(path);
        h.importAll();
#ifdef Q_OS_UNIX
        // A second name for the same bytes shows what was left on the disk.
        const QString witness = h.files.filePath(QStringLiteral("witness"));
        // The hard link has to exist before the deletion: removing the first name then leaves the
        // contents reachable through the second.
        QCOMPARE(
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(witness).constData()), 0);
#endif
        press(h.part<AppButton>(QStringLiteral("deleteCsv")));
        QTRY_COMPARE(h.text(QStringLiteral("notice")), QStringLiteral("File CSV sudah dihapus."));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!h.inStage(QStringLiteral("deleteCsv")));
#ifdef Q_OS_UNIX
        // As many zero bytes as the file had, so the contents were overwritten in place. Cutting
        // the file short or writing a new one under the old name would show here.
        QCOMPARE(fileBytes(witness), QByteArray(threeLogins.size(), '\0'));
#endif
        press(h.part<AppButton>(QStringLiteral("finish")));
        QTRY_VERIFY(h.closed);
    }

    void deletingAFileRemovedMeanwhileKeepsTheButton() {
        ImportHarness h;
        const QString path = h.write(QStringLiteral("passwords.csv"), threeLogins);
        h.pick(path);
        h.importAll();
        // The file goes before the button is pressed, so the deletion has to fail. The dialog must
        // then keep offering it instead of claiming that the file is gone.
        QVERIFY(QFile::remove(path));
        press(h.part<AppButton>(QStringLiteral("deleteCsv")));
        QTRY_COMPARE(h.toast(),
                     QStringLiteral("Tidak bisa menghapus file. Hapus manual dari Finder."));
        QVERIFY(h.inStage(QStringLiteral("deleteCsv")));
        QVERIFY(h.part<AppButton>(QStringLiteral("deleteCsv"))->isActive());
        QVERIFY(h.text(QStringLiteral("notice")).startsWith(QStringLiteral("File passwords.csv")));
    }

    void closingDuringAnImportStillSavesIt() {
        ImportHarness h;
        // Remembers the file's bytes before the import. Once the dialog has closed there is no
        // stage left to wait for, so a change in the file is the sign that the save went through.
        const QByteArray before = fileBytes(h.controller().store().vaultPath());
        h.pick(h.write(QStringLiteral("passwords.csv"), threeLogins));
        auto *import = h.part<AppButton>(QStringLiteral("import"));
        press(import);
        // The press returns while the import is still running, which gives the test its chance to
        // press again and to cancel.
        QVERIFY(import->isLoading());
        // A second press while it runs adds nothing twice.
        press(import);
        press(h.part<AppButton>(QStringLiteral("cancel")));
        QTRY_VERIFY(h.closed);
        QTRY_VERIFY(fileBytes(h.controller().store().vaultPath()) != before);
        // Three titles after both presses: the second one started no import of its own, and
        // closing the dialog did not stop the first.
        QCOMPARE(h.storedTitles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Mid"),
                                                QStringLiteral("Zeta")}));
    }

    void failedSaveShowsAnErrorAndARetryAddsNothingTwice() {
        ImportHarness h;
        h.pick(h.write(QStringLiteral("passwords.csv"), threeLogins));
        h.breakSaves();
        auto *import = h.part<AppButton>(QStringLiteral("import"));
        press(import);
        QTRY_VERIFY(!import->isLoading());
        // The dialog stays on the preview with the failure's text and an active button, so the
        // user can try again without picking the file once more.
        QCOMPARE(h.text(QStringLiteral("error")), h.saveFailure());
        QVERIFY(import->isActive());
        QVERIFY(!h.inStage(QStringLiteral("finish")));

        h.repairSaves();
        h.importAll();
        QCOMPARE(h.text(QStringLiteral("doneTitle")), QStringLiteral("3 login diimpor"));
        // Three titles and not six, so nothing from the failed attempt was added a second time by
        // the retry.
        QCOMPARE(h.storedTitles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Mid"),
                                                QStringLiteral("Zeta")}));
    }

    void largeExportIsReadOffTheUiThread() {
        ImportHarness h;
        QByteArray csv = "name,url,username,password\n";
        // Each row gets its own address, user name and password from the counter, so none is a
        // duplicate of another and the preview must count 10000 new logins.
        for (int i = 0; i < 10000; ++i)
            csv += QStringLiteral("Site %1,https://s%1.example,user%1,Pw-%1-x\n").arg(i).toUtf8();
        h.picks.push_back(h.write(QStringLiteral("big.csv"), csv));
        // Pressed directly instead of through pick(), which would return only after the loading
        // that is to be observed here.
        press(h.part<AppButton>(QStringLiteral("pick")));
        // Control is back in the event loop while the file is read: the button spins.
        QVERIFY(h.part<AppButton>(QStringLiteral("pick"))->isLoading());
        QTRY_VERIFY(h.inStage(QStringLiteral("import")));
        QCOMPARE(h.text(QStringLiteral("newCount")), QStringLiteral("10000"));
        QCOMPARE(h.part<QListView>(QStringLiteral("previewList"))->parentWidget()->height(), 200);
    }

    void platformPickerAsksForOneCsvFile() {
        // Removes the replacement, so that pickFile() opens the platform's real dialog.
        setFilePicker({});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("passwords.csv"));
        // Creates the file empty; the dialog accepts existing files only, so without it the
        // selection below would be refused.
        QFile(path).open(QIODevice::WriteOnly);
        QWidget window;
        window.show();
        // The asking widget is separate from the window, so it can be deleted later while the
        // window, under which the dialog is looked up, stays.
        auto *asking = new QWidget(&window);
        // The marker tells a question that was not answered from a cancelled one, which gives an
        // empty path.
        QString picked = QStringLiteral("<none>");
        bool done = false;
        const auto ask = [](QWidget *parent, QString &out, bool &finished) -> QCoro::Task<> {
            out = co_await pickFile(parent, QStringLiteral("CSV (*.csv)"));
            finished = true;
        };
        ask(asking, picked, done);
        QFileDialog *dialog = nullptr;
        // The assignment inside the macro is repeated until the dialog exists, and leaves the
        // pointer set for the checks below.
        QTRY_VERIFY((dialog = window.findChild<QFileDialog *>()));
        QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("CSV (*.csv)")}));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->selectFile(path);
        // QFileDialog declares accept() as protected, while it is public in QDialog. The cast
        // makes it callable, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY(done);
        QCOMPARE(picked, path);

        // The widget that asked goes away (a lock): the question goes with it, as a cancel.
        done = false;
        ask(asking, picked, done);
        QTRY_VERIFY(window.findChild<QFileDialog *>());
        delete asking;
        QTRY_VERIFY(done);
        // The variable still held the first path, so an empty value proves that the second
        // question was answered, as a cancel.
        QVERIFY(picked.isEmpty());
    }

    // The lock comes while the preview is shown, with three logins read but not imported. The
    // waiting caller must be released, and a locked vault holds no entries.
    void lockClosesTheDialog() {
        ImportHarness h;
        h.pick(h.write(QStringLiteral("passwords.csv"), threeLogins));
        h.controller().lock();
        QTRY_VERIFY(h.closed);
        QVERIFY(h.controller().entries().isEmpty());
    }
};

QTEST_MAIN(TestImportDialog)
#include "test_import_dialog.moc"
