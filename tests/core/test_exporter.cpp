/*
 * Writes logins out as CSV text and checks the exact quoting, then feeds that text to the importer
 * and compares each field with what went in. The file tests run exportFile to its end through
 * awaitTask in a temporary folder, where a failure arrives as an ExportError. They look at what is
 * on the disk afterwards: the mode, the bytes and which paths exist.
 */
#include "await_task.h"
#include "temp_vault_dir.h"

#include "core/exporter.h"
#include "core/importer.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

// Leaves totp unset, which shows as the empty last column in the expected CSV.
Entry login(const QString &title, const QString &url, const QString &username,
            const QString &password, const QString &notes) {
    return Entry::create(
        {.title = title, .username = username, .password = password, .url = url, .notes = notes},
        systemNow());
}

// Gives the permission bits alone, or -1 if stat fails, which no expected mode equals. The only
// call is left out on Windows, hence maybe_unused.
[[maybe_unused]] int modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestExporter : public QObject {
    Q_OBJECT

private slots:
    // A comma, a quote, a line feed and a lone carriage return each force quotes, and a quote
    // inside is doubled. Empty fields stay bare, so the second row ends in two commas.
    void fieldsAreQuotedOnlyWhenNeeded() {
        const QString csv =
            exportCsv({login(u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s),
                       login(u"x,y"_s, u"q\"r"_s, u"line\nbreak"_s, u"cr\rx"_s, u""_s)});
        QCOMPARE(csv, u"title,url,username,password,notes,totp\n"
                      "a,b,c,d,e,\n"
                      "\"x,y\",\"q\"\"r\",\"line\nbreak\",\"cr\rx\",,\n"_s);
    }

    // Whatever a field holds, the importer reads the same login back.
    void importerReadsTheExportBack_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("comma") << "a,b";
        QTest::newRow("quotes") << "\"quoted\" and \"\"";
        QTest::newRow("CR LF") << "one\r\ntwo";
        QTest::newRow("lone CR") << "one\rtwo";
        // The blanks must survive in the password only; a title "T blank " comes back as "T
        // blank".
        QTest::newRow("blanks") << " blank ";
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + u"x"_s;
        QTest::newRow("not in the basic plane") << "🔑 kunci";
    }
    void importerReadsTheExportBack() {
        QFETCH(QString, field);
        Entry entry = login(u"T"_s + field, u"u"_s + field + u".example"_s, u"n"_s + field, field,
                            u"notes"_s + field);
        // The comma in the issuer makes this field need quotes too, and %2C must come back
        // undecoded.
        entry.totp = u"otpauth://totp/T%2C?secret=JBFHX9CSUMMI2IFV&issuer=a,b"_s;
        const ImportPreview back = previewImport(exportCsv({entry}), {});
        QCOMPARE(back.entries.size(), 1);
        const Entry &read = back.entries[0];
        // QVERIFY reports only the expression when it fails, where QCOMPARE would print both
        // passwords.
        QVERIFY(read.password == entry.password);
        // The importer trims every field but the password, as it does for any export.
        QCOMPARE(read.title, entry.title.trimmed());
        QCOMPARE(read.url, entry.url.trimmed());
        QCOMPARE(read.username, entry.username.trimmed());
        QCOMPARE(read.notes, entry.notes.trimmed());
        QCOMPARE(read.totp, entry.totp);
    }

    void fileIsPrivateAndNeverReplaced() {
        TempVaultDir dir;
        const QString path = dir.file(u"out.csv"_s);
        awaitTask(exportFile(path, {login(u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s)}));
#ifndef Q_OS_WIN
        // Windows keeps no POSIX modes.
        QCOMPARE(modeOf(path), 0600);
#endif
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The same QFile is opened again below, and open fails on a file that is still open.
        file.close();

        // The second export has no entries, so replacing the file would change its bytes, which
        // are compared next.
        QVERIFY_THROWS_EXCEPTION(ExportError, awaitTask(exportFile(path, {})));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == written);

        // A dangling link is not followed to create its target.
        const QString link = dir.file(u"link.csv"_s);
        // The target is never created, so the link exists while what it points to does not.
        QVERIFY(QFile::link(dir.file(u"target.csv"_s), link));
        QVERIFY_THROWS_EXCEPTION(ExportError, awaitTask(exportFile(link, {})));
        QVERIFY(!QFile::exists(dir.file(u"target.csv"_s)));
    }

    void unwritablePlaceLeavesNoFile() {
        TempVaultDir dir;
        // The folder "missing" is never made, so the file cannot be created there.
        const QString path = dir.file(u"missing/out.csv"_s);
        QVERIFY_THROWS_EXCEPTION(ExportError, awaitTask(exportFile(path, {})));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestExporter)
#include "test_exporter.moc"
