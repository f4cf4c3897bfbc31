#include "await_task.h"
#include "cli_process.h"

#include "core/totp.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
const QString pw = QStringLiteral("--password-stdin");

// A vault made by the window's controller with these entries; the controller is gone
// afterwards, as after the window was closed.
void makeVault(const QString &directory, const QList<Entry> &entries) {
    auto vault = windowController(directory);
    awaitTask(vault->init());
    awaitTask(vault->create(master));
    awaitTask(vault->addAll(entries));
}

Entry login(const QString &title, const QString &username, const QString &password,
            const QString &url = {}, const QString &notes = {}) {
    return Entry::create(
        {.title = title, .username = username, .password = password, .url = url, .notes = notes},
        systemNow());
}

// The entries as the window's controller opens them.
QList<Entry> openInWindow(const QString &directory) {
    auto vault = windowController(directory);
    awaitTask(vault->init());
    if (!awaitTask(vault->unlock(master)))
        return {};
    return vault->entries();
}

QJsonDocument json(const CliResult &result) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

int modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// What a login is, without ids and times.
using Login = std::tuple<QString, QString, QString, QString, QString>;
QList<Login> loginsOf(const QList<Entry> &entries) {
    QList<Login> logins;
    for (const Entry &entry : entries)
        logins.append({entry.title, entry.url, entry.username, entry.password, entry.notes});
    std::sort(logins.begin(), logins.end());
    return logins;
}

} // namespace

class TestSharedVault : public QObject {
    Q_OBJECT

private slots:
    // init and add from the terminal; the window's controller opens what they wrote, and the
    // second save left the first as the backup. Without --data-dir the program uses the same
    // per-user directory as the window.
    void vaultOfTheTerminalOpensInTheWindow() {
#ifdef Q_OS_WIN
        QSKIP("Windows gives a child process the user's own application-data folder, which no "
              "variable moves: the test would use the real vault");
#endif
        Cli cli({});
        const QString directory = cli.home() + "/data/Lumewright/sepal";
        const CliResult created = cli.runRaw({"init", pw}, lines({master}));
        QVERIFY2(created.exitCode == 0, created.err.constData());
        QCOMPARE(created.out, ("Created a new vault in " + directory + "\n").toUtf8());
        const QByteArray first = fileBytes(directory + "/vault.tesk");

        const CliResult added = cli.runRaw({"add", "--title", "  Kantor ", "--username", "rina",
                                            "--url", "https://intra.example", "--favorite", pw},
                                           lines({master, "Entry-Secret-7"}));
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QVERIFY(added.out.startsWith("Added \"Kantor\" (ID "));
        QCOMPARE(fileBytes(directory + "/vault.tesk.bak"), first);
        QCOMPARE(modeOf(directory + "/vault.tesk"), 0600);

        const QList<Entry> entries = openInWindow(directory);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, QStringLiteral("Kantor"));
        QCOMPARE(entries[0].username, QStringLiteral("rina"));
        QVERIFY(entries[0].password == QStringLiteral("Entry-Secret-7"));
        QVERIFY(entries[0].favorite);
    }

    void weakNewMasterPasswordIsRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("short") << "Ab3$xyz"
                               << "at least 10 characters";
        QTest::newRow("common") << "password123456"
                                << "too easy to guess";
    }
    void weakNewMasterPasswordIsRefused() {
        QFETCH(QString, password);
        QFETCH(QString, message);
        TempVaultDir dir;
        const CliResult result = Cli(dir.path()).run({"init", pw}, lines({password}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
        QVERIFY(!QFile::exists(dir.file("vault.tesk")));
    }

    // Without a way to get the password, init stops before it creates anything.
    void initWithoutTerminalCreatesNothing() {
        TempVaultDir dir;
        const QString directory = dir.file("new");
        const CliResult result = Cli(directory).run({"init"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(!QFile::exists(directory));
    }

    // Reading and writing commands give the same advice, and name the backup only when it is
    // there.
    void damagedVaultIsNamed_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("withBackup");
        QTest::addColumn<QByteArray>("advice");
        const QByteArray restore = "holds no backup of it; restore vault.tesk from a copy";
        const QByteArray rename = "vault.tesk.bak in ";
        QTest::newRow("reading, no backup") << QStringList{"ls", pw} << false << restore;
        QTest::newRow("reading, backup there") << QStringList{"ls", pw} << true << rename;
        QTest::newRow("writing, no backup") << QStringList{"fav", "x", pw} << false << restore;
        QTest::newRow("writing, backup there") << QStringList{"fav", "x", pw} << true << rename;
    }
    void damagedVaultIsNamed() {
        QFETCH(QStringList, command);
        QFETCH(bool, withBackup);
        QFETCH(QByteArray, advice);
        TempVaultDir dir;
        QFile file(dir.file("vault.tesk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":\"other\"}");
        file.close();
        if (withBackup)
            QVERIFY(QFile::copy(dir.file("vault.tesk"), dir.file("vault.tesk.bak")));
        const CliResult result = Cli(dir.path()).run(command, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("the vault file cannot be read (Not a sepal vault)"),
                 result.err.constData());
        QVERIFY2(result.err.contains(advice), result.err.constData());
        QCOMPARE(result.err.contains("vault.tesk.bak"), withBackup);
    }

    // A vault of the window, changed from the terminal with edit, fav and rm; the window sees
    // every change, with the old password in the history.
    void vaultOfTheWindowChangesFromTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1", "toko.example"),
                               login("Sekolah", "guru", "School-Pass-2")});
        const Cli cli(dir.path());

        CliResult result = cli.run({"edit", "toko", "--title", "Toko Online", "--ask-password", pw},
                                   lines({master, "New-Pass-3"}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, QByteArray("Updated \"Toko Online\"\n"));
        result = cli.run({"fav", "Sekolah", pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("\"Sekolah\" is now a favourite\n"));
        result = cli.run({"rm", "Sekolah", "--yes", pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("Deleted \"Sekolah\"\n"));

        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, QStringLiteral("Toko Online"));
        QVERIFY(entries[0].password == QStringLiteral("New-Pass-3"));
        QCOMPARE(entries[0].history.size(), 1);
        QVERIFY(entries[0].history[0].password == QStringLiteral("Old-Pass-1"));

        // The earlier password with the time since which it had been in use.
        const CliResult history =
            cli.run({"show", "Toko Online", "--field", "history", pw}, lines({master}));
        QVERIFY(history.out ==
                (entries[0].history[0].changedAt.toText() + "\tOld-Pass-1\n").toUtf8());
    }

    // A two-factor secret set from the terminal reaches the window's controller, gives codes
    // there and here, and an empty line removes it again.
    void twoFactorSecretFromTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1", "toko.example")});
        const Cli cli(dir.path());

        CliResult result = cli.run({"add", "--title", "Bank", "--no-password", "--totp-stdin", pw},
                                   lines({master, "jbsw y3dp ehpk 3pxp"}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        result = cli.run({"edit", "Toko", "--totp-stdin", pw},
                         lines({master, "otpauth://totp/Toko:budi?secret=GEZDGNBV&digits=8"}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].totp, QStringLiteral("otpauth://totp/Bank?secret=JBSWY3DPEHPK3PXP"));
        QCOMPARE(entries[1].totp,
                 QStringLiteral("otpauth://totp/Toko:budi?secret=GEZDGNBV&digits=8"));
        QVERIFY(entries[1].history.isEmpty());

        result = cli.run({"show", "Bank", "--field", "totp", pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("otpauth://totp/Bank?secret=JBSWY3DPEHPK3PXP\n"));
        result = cli.run({"totp", "Toko", pw}, lines({master}));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{8}\n$"))
                    .match(QString::fromUtf8(result.out))
                    .hasMatch());
        // The code the window would show, unless the period ended in between.
        const std::optional<totp::Code> now = totp::codeAt(entries[1].totp, systemNow());
        QVERIFY(now);
        QVERIFY(now->secondsLeft < 3 || result.out == (now->digits + u'\n').toUtf8());

        result = cli.run({"edit", "Toko", "--totp-stdin", pw}, lines({master, "not-base32!"}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("neither an otpauth://totp/ URI nor Base32"));
        result = cli.run({"edit", "Toko", "--totp-stdin", pw}, lines({master, ""}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        result = cli.run({"totp", "Toko", pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("has no two-factor secret"));
    }

    void generatedPasswordFollowsTheOptions() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1")});
        const CliResult result =
            Cli(dir.path())
                .run({"edit", "Toko", "--generate", "--length", "12", "--no-symbols", pw},
                     lines({master}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const Entry entry = openInWindow(dir.path()).value(0);
        QCOMPARE(entry.password.size(), 12);
        QVERIFY(entry.password != QStringLiteral("Old-Pass-1"));
        QVERIFY(!entry.password.contains(QRegularExpression("[^a-zA-Z0-9]")));
    }

    // While the window holds the vault, writing commands stop before asking for a password and
    // change nothing; reading still works. Once the window is gone, the write goes through.
    void writesWaitForTheWindow() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1")});
        const QByteArray before = fileBytes(dir.file("vault.tesk"));
        const Cli cli(dir.path());
        {
            auto window = windowController(dir.path());
            awaitTask(window->init());
            for (const QStringList &arguments :
                 {QStringList{"add", "--title", "X", "--no-password", pw},
                  QStringList{"rm", "Toko", "--yes", pw}, QStringList{"fav", "Toko", pw},
                  QStringList{"edit", "Toko", "--generate", pw}, QStringList{"breaches", pw},
                  QStringList{"init", pw}}) {
                const CliResult refused = cli.run(arguments, lines({master}));
                QCOMPARE(refused.exitCode, 1);
                QVERIFY2(refused.err.contains("open in sepal"), refused.err.constData());
            }
            const CliResult read = cli.run({"ls", pw}, lines({master}));
            QCOMPARE(read.exitCode, 0);
            QCOMPARE(read.out, QByteArray("Toko  budi\n"));
            QCOMPARE(fileBytes(dir.file("vault.tesk")), before);
            QVERIFY(!QFile::exists(dir.file("vault.tesk.tmp")));
        }
        const CliResult added =
            cli.run({"add", "--title", "X", "--no-password", pw}, lines({master}));
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QCOMPARE(openInWindow(dir.path()).size(), 2);
    }

    void wrongPasswordChangesNothing() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1")});
        const QByteArray before = fileBytes(dir.file("vault.tesk"));
        const CliResult result = Cli(dir.path()).run({"fav", "Toko", pw}, lines({"Kebun-Teh"}));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.err, QByteArray("sepal-cli: wrong master password\n"));
        QCOMPARE(fileBytes(dir.file("vault.tesk")), before);
    }

    // Two entries of one title: the error lists both IDs, and each ID names its entry.
    void sharedTitleIsNeverGuessed() {
        TempVaultDir dir;
        const Entry anna = login("Bank", "anna", "Bank-One-11");
        const Entry budi = login("BANK", "budi", "Bank-Two-22");
        makeVault(dir.path(), {anna, budi});
        const Cli cli(dir.path());
        const CliResult ambiguous = cli.run({"show", "bank", pw}, lines({master}));
        QCOMPARE(ambiguous.exitCode, 1);
        QVERIFY(ambiguous.err.contains(QString(anna.id + "  Bank (anna)").toUtf8()));
        QVERIFY(ambiguous.err.contains(QString(budi.id + "  BANK (budi)").toUtf8()));
        const CliResult byId =
            cli.run({"show", budi.id, "--field", "username", pw}, lines({master}));
        QCOMPARE(byId.out, QByteArray("budi\n"));
    }

    // An imported title or note may carry terminal control sequences: listings show them as
    // "?", while --field gives the text as it is stored.
    void controlCharactersNeverReachTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(),
                  {login("Evil\x1b]0;owned\x07", "x\x1b[2J", "p", {}, "line 1\nline 2\x1b[31m")});
        const Cli cli(dir.path());
        const CliResult listed = cli.run({"ls", pw}, lines({master}));
        QCOMPARE(listed.out, QByteArray("Evil?]0;owned?  x?[2J\n"));
        const CliResult shown = cli.run({"show", "Evil\x1b]0;owned\x07", pw}, lines({master}));
        QVERIFY(!shown.out.contains('\x1b'));
        QVERIFY(shown.out.endsWith("Notes:\nline 1\nline 2?[31m\n"));
        const CliResult raw =
            cli.run({"show", "evil\x1b]0;OWNED\x07", "--field", "notes", pw}, lines({master}));
        QCOMPARE(raw.out, QByteArray("line 1\nline 2\x1b[31m\n"));
    }

    // --json output parses, holds what it documents, and never a password.
    void jsonParsesBack() {
        TempVaultDir dir;
        Entry github = login("GitHub", "octo", "abc123", "https://github.com");
        github.favorite = true;
        const Entry shop = login("Shop", "octo", "abc123", "shop.example", "line 1\nline 2");
        makeVault(dir.path(), {github, shop, login("Notes", "", "")});
        const Cli cli(dir.path());

        const CliResult listed = cli.run({"ls", "--json", pw}, lines({master}));
        const QJsonArray list = json(listed).array();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].toObject()["title"].toString(), QStringLiteral("GitHub"));
        QCOMPARE(list[0].toObject()["id"].toString(), github.id);
        QCOMPARE(list[0].toObject()["favorite"].toBool(), true);
        QCOMPARE(list[2].toObject()["url"].toString(), QStringLiteral("shop.example"));
        QVERIFY(!listed.out.contains("abc123"));

        const CliResult shown = cli.run({"show", "Shop", "--json", pw}, lines({master}));
        const QJsonObject entry = json(shown).object();
        QCOMPARE(entry["notes"].toString(), QStringLiteral("line 1\nline 2"));
        QCOMPARE(entry["hasPassword"].toBool(), true);
        QVERIFY(entry["breachCount"].isNull());
        QCOMPARE(entry["issues"].toArray(), QJsonArray({"weak", "reused"}));
        QCOMPARE(entry["createdAt"].toString(), shop.createdAt.toText());
        QVERIFY(!entry.contains("password"));
        QVERIFY(!shown.out.contains("abc123"));

        const CliResult field =
            cli.run({"show", "Shop", "--field", "password", "--json", pw}, lines({master}));
        QVERIFY(json(field).object()["password"].toString() == QStringLiteral("abc123"));

        const QJsonObject health =
            json(cli.run({"health", "--json", pw}, lines({master}))).object();
        QCOMPARE(health["total"].toInt(), 2);
        QCOMPARE(health["score"].toInt(), 0);
        QCOMPARE(health["counts"].toObject()["reused"].toInt(), 2);
        QCOMPARE(health["counts"].toObject()["breached"].toInt(), 0);
        QCOMPARE(health["flagged"].toArray().size(), 2);
        QCOMPARE(health["flagged"].toArray()[0].toObject()["title"].toString(),
                 QStringLiteral("GitHub"));
    }

    // --dry-run counts like the import dialog's preview and changes neither the vault nor the
    // export; a real import adds the new logins and, asked to, erases the export.
    void importCountsThenImports() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("GitHub", "octo", "gh-1", "https://github.com")});
        const QString csv = dir.file("export.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,url,username,password\n"
                   "GitHub,github.com/login,OCTO,gh-1\n"
                   "Toko,toko.example,budi,toko-2\n"
                   "Kosong,kosong.example,x,\n");
        file.close();
        const QByteArray before = fileBytes(dir.file("vault.tesk"));
        const Cli cli(dir.path());

        const CliResult dry = cli.run({"import", csv, "--dry-run", pw}, lines({master}));
        QVERIFY2(dry.exitCode == 0, dry.err.constData());
        QCOMPARE(dry.out, QByteArray("New logins:        1\n"
                                     "Already present:   1\n"
                                     "Without password:  1\n"));
        QCOMPARE(fileBytes(dir.file("vault.tesk")), before);
        QVERIFY(QFile::exists(csv));

        const CliResult done =
            cli.run({"import", csv, "--delete-file", "--json", pw}, lines({master}));
        QVERIFY2(done.exitCode == 0, done.err.constData());
        const QJsonObject counts = json(done).object();
        QCOMPARE(counts["new"].toInt(), 1);
        QCOMPARE(counts["duplicates"].toInt(), 1);
        QCOMPARE(counts["withoutPassword"].toInt(), 1);
        QCOMPARE(counts["imported"].toInt(), 1);
        QCOMPARE(counts["fileDeleted"].toBool(), true);
        QVERIFY(!QFile::exists(csv));
        QCOMPARE(openInWindow(dir.path()).size(), 2);
    }

    void importOfSomethingElseIsRefused() {
        TempVaultDir dir;
        makeVault(dir.path(), {});
        const QString csv = dir.file("notes.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("title,notes\nx,y\n");
        file.close();
        const QByteArray before = fileBytes(dir.file("vault.tesk"));
        const CliResult result = Cli(dir.path()).run({"import", csv, pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("notes.csv is not a password export"), result.err.constData());
        QCOMPARE(fileBytes(dir.file("vault.tesk")), before);
    }

    // Everything that leaves in the export comes back: commas, quotes, line breaks, blanks
    // inside a password and non-ASCII text. The file is private and never overwritten.
    void exportImportsBackIntoAnEmptyVault() {
        TempVaultDir dir;
        const QList<Entry> logins = {
            login("Bank, Utama", "anna", " pass \"with\" quotes, ", "https://bank.example/x",
                  "PIN di laci\r\nkedua"),
            login("Kafe ☕", "büdi", "Kopi-Susu-5", "kafe.example", "catatan"),
            login("Surel", "rina@example.com", "Surel=+@-7", "mail.example"),
        };
        makeVault(dir.path(), logins);
        const QString csv = dir.file("export.csv");
        const Cli cli(dir.path());

        const CliResult exported = cli.run({"export", csv, "--yes", pw}, lines({master}));
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        QVERIFY(exported.err.contains("every password in plain text"));
        QCOMPARE(modeOf(csv), 0600);
        QVERIFY(fileBytes(csv).startsWith("title,url,username,password,notes,totp\n"));

        const QByteArray written = fileBytes(csv);
        const CliResult again = cli.run({"export", csv, "--yes", pw}, lines({master}));
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains("already exists"));
        QVERIFY(fileBytes(csv) == written);

        TempVaultDir fresh;
        makeVault(fresh.path(), {});
        const CliResult imported = Cli(fresh.path()).run({"import", csv, pw}, lines({master}));
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        QVERIFY(loginsOf(openInWindow(fresh.path())) == loginsOf(logins));
    }

    void exportRefusesALink() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Old-Pass-1")});
        const QString link = dir.file("link.csv");
        QVERIFY(QFile::link(dir.file("target.csv"), link));
        const CliResult result =
            Cli(dir.path()).run({"export", link, "--yes", pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(!QFile::exists(dir.file("target.csv")));
    }

    // What show --json prints goes back in through add --json, with a password; a list of
    // entries is one save, so the backup is still the vault from before.
    void addFromJsonIsOneSave() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Toko-Pass-1", "toko.example", "catatan")});
        const QByteArray before = fileBytes(dir.file("vault.tesk"));
        const Cli cli(dir.path());
        QJsonObject shown = json(cli.run({"show", "Toko", "--json", pw}, lines({master}))).object();
        shown["title"] = "Toko lain";
        shown["password"] = "Lain-Pass-2";
        const QJsonObject second{{"title", "  Kafe "}, {"favorite", true}};
        const QByteArray input =
            lines({master}) + QJsonDocument(QJsonArray{shown, second}).toJson();

        const CliResult added = cli.run({"add", "--json", pw}, input);
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QCOMPARE(added.out, QByteArray("Added 2 entries\n"));
        QCOMPARE(fileBytes(dir.file("vault.tesk.bak")), before);
        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].title, QStringLiteral("Kafe"));
        QVERIFY(entries[0].favorite);
        QVERIFY(entries[0].password.isEmpty());
        QCOMPARE(entries[2].title, QStringLiteral("Toko lain"));
        QVERIFY(entries[2].id != shown["id"].toString());
        QVERIFY(entries[2].password == QStringLiteral("Lain-Pass-2"));
        QCOMPARE(entries[2].notes, QStringLiteral("catatan"));
    }

    // An export piped into an import: no plain-text file on disk at any point.
    void exportPipesIntoImport() {
        TempVaultDir from;
        const QList<Entry> logins = {
            login("Bank, Utama", "anna", " pass \"q\", ", "bank.example", "PIN\r\nkedua"),
            login("Kafe ☕", "büdi", "Kopi-Susu-5", "kafe.example")};
        makeVault(from.path(), logins);
        const CliResult exported =
            Cli(from.path()).run({"export", "-", "--yes", pw}, lines({master}));
        QVERIFY2(exported.exitCode == 0, exported.err.constData());

        TempVaultDir to;
        makeVault(to.path(), {});
        const CliResult imported =
            Cli(to.path()).run({"import", "-", "--quiet", pw}, lines({master}) + exported.out);
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        QVERIFY(imported.out.isEmpty());
        QVERIFY(!imported.err.contains("plain text"));
        QVERIFY(loginsOf(openInWindow(to.path())) == loginsOf(logins));
        QCOMPARE(QDir(to.path()).entryList(QDir::Files | QDir::Hidden).filter(".csv"),
                 QStringList());
    }

    // --quiet leaves out what was done, never what was asked for or a failure.
    void quietWritesSayNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("add") << QStringList{"add", "--title", "Baru", "--no-password", "-q"} << 0;
        QTest::newRow("edit") << QStringList{"--quiet", "edit", "Toko", "--url", "x.example"} << 0;
        QTest::newRow("fav") << QStringList{"fav", "Toko", "-q"} << 0;
        QTest::newRow("rm") << QStringList{"rm", "Toko", "--yes", "-q"} << 0;
        QTest::newRow("a failure") << QStringList{"rm", "Nope", "--yes", "-q"} << 1;
    }
    void quietWritesSayNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Toko-Pass-1")});
        const CliResult result = Cli(dir.path()).run(arguments << pw, lines({master}));
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(result.out.isEmpty());
        QCOMPARE(result.err.isEmpty(), exitCode == 0);
    }

    // A name that is one entry's ID and another's title names neither: both are listed, and
    // TITLE/USERNAME still reaches each.
    void idThatIsAlsoATitleIsNeverGuessed() {
        TempVaultDir dir;
        const Entry first = login("Toko", "budi", "Toko-Pass-1");
        const Entry second = login(first.id, "rina", "Rina-Pass-2");
        makeVault(dir.path(), {first, second});
        const Cli cli(dir.path());
        const CliResult both = cli.run({"show", first.id, pw}, lines({master}));
        QCOMPARE(both.exitCode, 1);
        QVERIFY(both.err.contains("is the ID of one entry and names another"));
        QVERIFY(both.err.contains((first.id + "  Toko (budi)").toUtf8()));
        QVERIFY(both.err.contains((second.id + "  " + first.id + " (rina)").toUtf8()));
        const CliResult named =
            cli.run({"show", first.id + "/rina", "--field", "username", pw}, lines({master}));
        QCOMPARE(named.out, QByteArray("rina\n"));
    }

    // One unlock for many commands; between them the vault's lock is free, so the window can
    // write, and the shell's next command reads what it wrote.
    void shellHoldsTheLockOnlyPerCommand() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Toko", "budi", "Toko-Pass-1")});
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral(SEPAL_CLI), {"--data-dir", dir.path(), "shell", pw});
        const auto answer = [&shell](const QByteArray &line, const QByteArray &expected) {
            shell.write(line);
            QByteArray out;
            while (!out.contains(expected) && shell.waitForReadyRead(10000))
                out += shell.readAllStandardOutput();
            return out;
        };
        // The add has ended once the next command has answered.
        QVERIFY(answer(lines({master}) +
                           "add --title 'Kafe baru' --username ani --no-password\nls Toko\n",
                       "Toko  budi\n")
                    .contains("Added \"Kafe baru\""));
        {
            auto window = windowController(dir.path());
            awaitTask(window->init());
            QVERIFY(!window->openElsewhere());
            QVERIFY(awaitTask(window->unlock(master)));
            QCOMPARE(window->entries().size(), 2);
            awaitTask(window->upsert(login("Dari jendela", "", "")));
        }
        const QByteArray listed = answer("ls\n", "Toko");
        QVERIFY(listed.contains("Dari jendela\nKafe baru     ani\nToko"));
        shell.write("exit\n");
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
    }

    // Without passwords there is nothing to ask the service, so the check needs no network.
    void breachCheckOfAVaultWithoutPasswords() {
        TempVaultDir dir;
        makeVault(dir.path(), {login("Catatan", "x", "")});
        const CliResult result = Cli(dir.path()).run({"breaches", "--json", pw}, lines({master}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(json(result).object()["checkedPasswords"].toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSharedVault)
#include "test_shared_vault.moc"
