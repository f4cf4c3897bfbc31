#include "temp_vault_dir.h"

#include "ui/shell/platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

using namespace sepal;

namespace {

QFileDialog *openDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestFileDialogFolder : public QObject {
    Q_OBJECT
private slots:
    // Browsers save their exports in Downloads: the dialog starts there, and once a file was
    // picked, in that file's folder for the rest of the run.
    void startsInDownloadsThenWhereTheLastFileWas() {
        const QString home = qEnvironmentVariable("HOME");
#ifdef Q_OS_WIN
        // Windows names the user's folders itself, and no variable moves them: Downloads is
        // always there, and this test only reads it.
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QVERIFY(QFileInfo(downloads).isDir());
#else
        QCOMPARE(fileDialogFolder(), home);
        QVERIFY(QDir(home).mkdir(QStringLiteral("Downloads")));
        const QString downloads = home + QStringLiteral("/Downloads");
#endif
        QCOMPARE(fileDialogFolder(), downloads);

        const QString elsewhere = home + QStringLiteral("/exports");
        QVERIFY(QDir(home).mkdir(QStringLiteral("exports")));
        const QString picked = elsewhere + QStringLiteral("/passwords.csv");
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        std::optional<QString> result;
        auto pick = [&result]() -> QCoro::Task<> {
            result = co_await pickFile(nullptr, QStringLiteral("CSV (*.csv)"));
        };
        QCoro::Task<> picking = pick();
        QTRY_VERIFY(openDialog());
        QFileDialog *dialog = openDialog();
        QCOMPARE(QDir(dialog->directory()).absolutePath(), downloads);
        dialog->selectFile(picked);
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, picked);
        QCOMPARE(fileDialogFolder(), elsewhere);
    }
};

int main(int argc, char **argv) {
    // A home of the test's own, with no folder settings of the desktop.
    const sepal::test::TempVaultDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QApplication app(argc, argv);
    TestFileDialogFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_dialog_folder.moc"
