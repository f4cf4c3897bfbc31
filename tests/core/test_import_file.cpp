/*
 * Writes small CSV files into a temporary folder and runs previewImportFile and eraseFile on them
 * to their end through awaitTask. The kind of exception tells the failures apart: FormatError for
 * bytes that are not UTF-8, FileReadError for a path that cannot be read as a plain file, and
 * ImportTooLargeError for the size. The current entries and the time are passed in, so duplicates
 * and creation dates come out the same on every run.
 */
#include "await_task.h"

#include "core/crypto.h"
#include "core/import_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

using namespace sepal;
using sepal::test::awaitTask;

namespace {

// The dereference needs a text that fromText can parse, so keep this form when changing the time.
const DateTime now = *DateTime::fromText(QStringLiteral("2026-03-01T12:00:00.000"));

} // namespace

class TestImportFile : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    // Uses one file name for all tests and truncates it, so each call replaces what the last one
    // wrote. A failed write ends the whole run through qFatal.
    QString write(const QByteArray &bytes) {
        const QString path = _dir.filePath(QStringLiteral("export.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("could not write the test file");
        return path;
    }

private slots:
    void decodesStrictlyAsUtf8_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("plain") << true;
        QTest::newRow("two-byte") << QByteArray("caf\xC3\xA9") << true;
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x94\x91key") << true;
        // In UTF-8 this byte opens a three-byte sequence, but the line feed that ends the row
        // follows it.
        QTest::newRow("latin-1 byte") << QByteArray("caf\xE9") << false;
        // Two bytes for a character that fits in one, which strict decoding must refuse.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << false;
        QTest::newRow("surrogate half") << QByteArray("a\xED\xA0\x80") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("a\xF4\x90\x80\x80") << false;
        // The lead byte lacks its second byte, as write is given a line feed right after the
        // password.
        QTest::newRow("cut at the end") << QByteArray("caf\xC3") << false;
    }

    void decodesStrictlyAsUtf8() {
        QFETCH(QByteArray, password);
        QFETCH(bool, valid);
        // The file starts with a UTF-8 byte-order mark. The title is compared below, so the mark
        // must not become part of the first column's name.
        const QString path = write("\xEF\xBB\xBFname,password\nKantor," + password + "\n");
        try {
            const ImportPreview preview = awaitTask(previewImportFile(path, {}, now));
            // Reached only if the file was accepted, so this fails the rows that should have been
            // refused; the catch does the same for the valid ones.
            QVERIFY(valid);
            QCOMPARE(preview.entries.size(), 1);
            QVERIFY(preview.entries.first().password == QString::fromUtf8(password));
            QCOMPARE(preview.entries.first().title, QStringLiteral("Kantor"));
        } catch (const FormatError &) {
            QVERIFY(!valid);
        }
    }

    void previewsAgainstTheVault() {
        const QList<Entry> current{Entry::create({.title = QStringLiteral("Kantor"),
                                                  .username = QStringLiteral("rani"),
                                                  .password = QStringLiteral("Rahasia-1"),
                                                  .url = QStringLiteral("kantor.example")},
                                                 now)};
        // The first row counts as a duplicate although its address has a scheme and a path and its
        // username a capital. The second is new and is the one entry left.
        const QString path = write("url,username,password\n"
                                   "https://kantor.example/login,Rani,Rahasia-1\n"
                                   "https://toko.example,rani,Rahasia-2\n");
        const ImportPreview preview = awaitTask(previewImportFile(path, current, now));
        QCOMPARE(preview.duplicates, 1);
        QCOMPARE(preview.entries.size(), 1);
        QCOMPARE(preview.entries.first().createdAt, now);
    }

    void unreadableFileIsNoFormatError() {
        QVERIFY_THROWS_EXCEPTION(
            FileReadError,
            awaitTask(previewImportFile(_dir.filePath(QStringLiteral("gone.csv")), {}, now)));
        // The folder itself exists but cannot be read as a file.
        QVERIFY_THROWS_EXCEPTION(FileReadError, awaitTask(previewImportFile(_dir.path(), {}, now)));
    }

    // A pipe or a device picked as "export.csv" would hold the read for good or never end.
    void onlyPlainFilesAreRead_data() {
        QTest::addColumn<std::function<bool(const QString &)>>("make");
#ifdef Q_OS_WIN
        // Skipping in the data function skips the whole test.
        QSKIP("Named pipes and devices are not files in a Windows folder");
#else
        QTest::newRow("pipe") << std::function<bool(const QString &)>([](const QString &path) {
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        });
        // The link has the name of a plain file, so the check has to look at what it leads to.
        QTest::newRow("link to a device") << std::function<bool(const QString &)>(
            [](const QString &path) { return QFile::link(QStringLiteral("/dev/null"), path); });
#endif
    }
    void onlyPlainFilesAreRead() {
        QFETCH(std::function<bool(const QString &)>, make);
        const QString path = _dir.filePath(QStringLiteral("special.csv"));
        // Clears what the row before left, since neither mkfifo nor QFile::link replaces an
        // existing path. For a link, this removes the link and not the device.
        QFile::remove(path);
        QVERIFY(make(path));
        QVERIFY_THROWS_EXCEPTION(FileReadError, awaitTask(previewImportFile(path, {}, now)));
    }

    // Refused by its size before it is read.
    void oversizedFileIsRefused() {
        const QString path = write("name,password\nKantor,Rahasia-1\n");
        // Grows the file to one byte past the limit without writing that much data.
        QVERIFY(QFile::resize(path, maxImportBytes + 1));
        QVERIFY_THROWS_EXCEPTION(ImportTooLargeError, awaitTask(previewImportFile(path, {}, now)));
    }

    void eraseRemovesAndFailsForAMissingFile() {
        const QString path = write("name,password\nKantor,Rahasia-1\n");
        awaitTask(eraseFile(path));
        QVERIFY(!QFile::exists(path));
        // The file is gone by now, so erasing it again has to fail and not pass as done.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(eraseFile(path)));
    }
};

QTEST_GUILESS_MAIN(TestImportFile)
#include "test_import_file.moc"
