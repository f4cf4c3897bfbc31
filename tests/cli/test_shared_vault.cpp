/*
 * Runs the command-line program on vault directories that the window's controller, living in this
 * process, fills or reads back, so both sides are checked against the same files. A typical test
 * makes a vault with makeVault, runs commands through Cli with the master password as the first
 * line of standard input, and compares exit code, standard output and standard error, or reopens
 * the vault with openInWindow. A live controller makes writing commands refuse, so it has to be
 * destroyed before one is expected to succeed; the helpers see to that by keeping theirs in local
 * scope. The tests share constants and helpers, but no vault.
 */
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
using namespace Qt::StringLiterals;

namespace {

// Both sides use this one password, so what one creates the other can unlock. At 23 characters it
// is well past the minimum of 10 that init enforces.
const QString master = u"Kebun-Teh-Pagi-27-Hujan"_s;
// With this flag the first input line is taken as the master password. Any further secret a
// command asks for, such as a new entry password or a two-factor secret, follows on the next line,
// so the order given to lines() matters.
const QString pw = u"--password-stdin"_s;

// A vault made by the window's controller with these entries; the controller is gone
// afterwards, as after the window was closed.
void makeVault(const QString &directory, const QList<Entry> &entries) {
    // Each task builds on the one before it: the controller is initialised, then the vault is
    // created, then entries can be saved. Each is awaited to its end before the next starts.
    auto vault = windowController(directory);
    awaitTask(vault->init());
    awaitTask(vault->create(master));
    awaitTask(vault->addAll(entries));
}

// Going through Entry::create gives the entry its ID and creation time here, before any vault
// exists. Tests that need either one keep the returned entry and compare with it later.
Entry login(const QString &title, const QString &username, const QString &password,
            const QString &url = {}, const QString &notes = {}) {
    return Entry::create(
        {.title = title, .username = username, .password = password, .url = url, .notes = notes},
        systemNow());
}

// The entries as the window's controller opens them.
QList<Entry> openInWindow(const QString &directory) {
    // The controller is local, so it is gone when the function returns and a later command of the
    // same test can write again.
    auto vault = windowController(directory);
    awaitTask(vault->init());
    // A failed unlock gives an empty list, so the size check that callers make first fails before
    // any entry is indexed.
    if (!awaitTask(vault->unlock(master)))
        return {};
    return vault->entries();
}

// Output that is not exactly one JSON document, including valid JSON with text after it, gives a
// null document. Its array() and object() are empty, so the caller's comparisons fail instead of
// working on half-parsed data.
QJsonDocument json(const CliResult &result) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

int modeOf(const QString &path) {
    struct stat info {};
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A failed
    // stat gives -1, which equals no real mode, so a missing file cannot pass a mode check.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// What a login is, without ids and times.
using Login = std::tuple<QString, QString, QString, QString, QString>;
QList<Login> loginsOf(const QList<Entry> &entries) {
    QList<Login> logins;
    for (const Entry &entry : entries)
        logins.append({entry.title, entry.url, entry.username, entry.password, entry.notes});
    // Tuples compare field by field, title first, so two lists with the same logins end up equal
    // whatever order they were stored in. Duplicates stay in the list, so a login imported twice
    // is noticed.
    std::sort(logins.begin(), logins.end());
    return logins;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named like it. A failing QVERIFY or QCOMPARE returns only from the function it stands in, so
// these checks belong in the slots and not in the helpers, where the test would carry on.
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
        const QString directory = cli.home() + u"/data/Lumewright/sepal"_s;
        const CliResult created = cli.runRaw({u"init"_s, pw}, lines({master}));
        QVERIFY2(created.exitCode == 0, created.err.constData());
        QCOMPARE(created.out, (u"Created a new vault in "_s + directory + u"\n"_s).toUtf8());
        // The bytes of the first save are kept because the next save moves on from them: after add
        // they must be found unchanged in the backup.
        const QByteArray first = fileBytes(directory + u"/vault.tesk"_s);

        // The blanks around the title are there to be trimmed: "  Kantor " must be reported and
        // stored as "Kantor". The input has two lines, the master password and then the password
        // of the new entry.
        const CliResult added =
            cli.runRaw({u"add"_s, u"--title"_s, u"  Kantor "_s, u"--username"_s, u"rina"_s,
                        u"--url"_s, u"https://intra.example"_s, u"--favorite"_s, pw},
                       lines({master, u"Entry-Secret-7"_s}));
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QVERIFY(added.out.startsWith("Added \"Kantor\" (ID "));
        QCOMPARE(fileBytes(directory + u"/vault.tesk.bak"_s), first);
        // This is checked after the second save, so the file that took the place of the first must
        // again be readable and writable by its owner only.
        QCOMPARE(modeOf(directory + u"/vault.tesk"_s), 0600);

        const QList<Entry> entries = openInWindow(directory);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, u"Kantor"_s);
        QCOMPARE(entries[0].username, u"rina"_s);
        // QVERIFY reports only the expression when it fails, while QCOMPARE would print the
        // decrypted value into the test log. The other password comparisons are written the same
        // way.
        QVERIFY(entries[0].password == u"Entry-Secret-7"_s);
        QVERIFY(entries[0].favorite);
    }

    void weakNewMasterPasswordIsRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Seven characters are too few even though they mix both letter cases, a digit and a
        // symbol.
        QTest::newRow("short") << "Ab3$xyz"
                               << "at least 10 characters";
        // This one has 14 characters and so passes the length rule; only the check for guessable
        // passwords can refuse it.
        QTest::newRow("common") << "password123456"
                                << "too easy to guess";
    }
    void weakNewMasterPasswordIsRefused() {
        QFETCH(QString, password);
        QFETCH(QString, message);
        TempVaultDir dir;
        const CliResult result = Cli(dir.path()).run({u"init"_s, pw}, lines({password}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
        // The refusal has to come before anything is saved, so the directory must hold no vault
        // file afterwards.
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk"_s)));
    }

    // Without a way to get the password, init stops before it creates anything.
    void initWithoutTerminalCreatesNothing() {
        TempVaultDir dir;
        // The path lies below the temporary directory and does not exist yet, so its mere
        // existence after the run would show that init had created something.
        const QString directory = dir.file(u"new"_s);
        const CliResult result = Cli(directory).run({u"init"_s});
        // Exit code 2 sets this case apart from a command that was carried out and refused or
        // failed, which gives 1, and from a wrong master password, which gives 3.
        QCOMPARE(result.exitCode, 2);
        QVERIFY(!QFile::exists(directory));
    }

    // Reading and writing commands give the same advice, and name the backup only when it is
    // there.
    void damagedVaultIsNamed_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("withBackup");
        QTest::addColumn<QByteArray>("advice");
        // These are fragments of the two possible messages. The second stops before the directory
        // name, because that differs from run to run.
        const QByteArray restore = "holds no backup of it; restore vault.tesk from a copy";
        const QByteArray rename = "vault.tesk.bak in ";
        QTest::newRow("reading, no backup") << QStringList{u"ls"_s, pw} << false << restore;
        QTest::newRow("reading, backup there") << QStringList{u"ls"_s, pw} << true << rename;
        // The vault has no entry "x", but the name never gets looked up: the unreadable file must
        // be reported first, with the same words as for ls.
        QTest::newRow("writing, no backup")
            << QStringList{u"fav"_s, u"x"_s, pw} << false << restore;
        QTest::newRow("writing, backup there")
            << QStringList{u"fav"_s, u"x"_s, pw} << true << rename;
    }
    void damagedVaultIsNamed() {
        QFETCH(QStringList, command);
        QFETCH(bool, withBackup);
        QFETCH(QByteArray, advice);
        TempVaultDir dir;
        QFile file(dir.file(u"vault.tesk"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is valid JSON with a foreign format value, so the failure expected below is
        // about what the file is and not about a syntax error.
        file.write("{\"format\":\"other\"}");
        // Closing flushes the buffered bytes. Without it the copy below and the child process
        // could see an empty file.
        file.close();
        // The backup is a copy of the same unreadable content; for the advice only its presence
        // counts.
        if (withBackup)
            QVERIFY(QFile::copy(dir.file(u"vault.tesk"_s), dir.file(u"vault.tesk.bak"_s)));
        const CliResult result = Cli(dir.path()).run(command, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("the vault file cannot be read (Not a sepal vault)"),
                 result.err.constData());
        QVERIFY2(result.err.contains(advice), result.err.constData());
        // Comparing the two booleans checks both directions: the backup must be named when it
        // exists and must not be named when it does not.
        QCOMPARE(result.err.contains("vault.tesk.bak"), withBackup);
    }

    // A vault of the window, changed from the terminal with edit, fav and rm; the window sees
    // every change, with the old password in the history.
    void vaultOfTheWindowChangesFromTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s, u"toko.example"_s),
                               login(u"Sekolah"_s, u"guru"_s, u"School-Pass-2"_s)});
        const Cli cli(dir.path());

        // The lookup ignores case, so "toko" finds "Toko". The second input line answers
        // --ask-password, and the output names the entry by its new title.
        CliResult result =
            cli.run({u"edit"_s, u"toko"_s, u"--title"_s, u"Toko Online"_s, u"--ask-password"_s, pw},
                    lines({master, u"New-Pass-3"_s}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, QByteArray("Updated \"Toko Online\"\n"));
        result = cli.run({u"fav"_s, u"Sekolah"_s, pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("\"Sekolah\" is now a favourite\n"));
        // With --yes no confirmation is read, so the master password is the whole input.
        result = cli.run({u"rm"_s, u"Sekolah"_s, u"--yes"_s, pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("Deleted \"Sekolah\"\n"));

        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, u"Toko Online"_s);
        QVERIFY(entries[0].password == u"New-Pass-3"_s);
        // One edit changed both title and password, yet the history has a single item: the
        // replaced password is recorded, and the title change adds none.
        QCOMPARE(entries[0].history.size(), 1);
        QVERIFY(entries[0].history[0].password == u"Old-Pass-1"_s);

        // The earlier password with the time since which it had been in use.
        const CliResult history =
            cli.run({u"show"_s, u"Toko Online"_s, u"--field"_s, u"history"_s, pw}, lines({master}));
        // The expected time comes from the entry as the controller read it, so both programs must
        // agree on the stored moment and on how it is written, followed by a tab and the password.
        QVERIFY(history.out ==
                (entries[0].history[0].changedAt.toText() + u"\tOld-Pass-1\n"_s).toUtf8());
    }

    // A two-factor secret set from the terminal reaches the window's controller, gives codes
    // there and here, and an empty line removes it again.
    void twoFactorSecretFromTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s, u"toko.example"_s)});
        const Cli cli(dir.path());

        // Because of --no-password the second line is read as the two-factor secret. It is typed
        // in lower case and in groups, and is stored as a URI with blanks removed, letters raised
        // and the title as label: "jbsw y3dp ehpk 3pxp" becomes secret=JBSWY3DPEHPK3PXP under
        // Bank.
        CliResult result =
            cli.run({u"add"_s, u"--title"_s, u"Bank"_s, u"--no-password"_s, u"--totp-stdin"_s, pw},
                    lines({master, u"jbsw y3dp ehpk 3pxp"_s}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // A complete URI is kept character for character, including digits=8, which decides the
        // length of the code checked further down.
        result = cli.run({u"edit"_s, u"Toko"_s, u"--totp-stdin"_s, pw},
                         lines({master, u"otpauth://totp/Toko:budi?secret=GEZDGNBV&digits=8"_s}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 2);
        // Toko was stored first but Bank comes first here, since the controller lists entries by
        // title. The fixed indexes in these tests depend on that order.
        QCOMPARE(entries[0].totp, u"otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV"_s);
        QCOMPARE(entries[1].totp, u"otpauth://totp/Toko:budi?secret=GEZDGNBV&digits=8"_s);
        // The history is for passwords: setting a two-factor secret leaves it empty.
        QVERIFY(entries[1].history.isEmpty());

        result = cli.run({u"show"_s, u"Bank"_s, u"--field"_s, u"totp"_s, pw}, lines({master}));
        QCOMPARE(result.out, QByteArray("otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV\n"));
        result = cli.run({u"totp"_s, u"Toko"_s, pw}, lines({master}));
        // Eight digits instead of the usual six show that the parameter of the stored URI is
        // honoured. The pattern also rules out any other text on standard output.
        QVERIFY(
            QRegularExpression(u"^[0-9]{8}\n$"_s).match(QString::fromUtf8(result.out)).hasMatch());
        // The code the window would show, unless the period ended in between.
        const std::optional<totp::Code> now = totp::codeAt(entries[1].totp, systemNow());
        // codeAt returns an optional, so it has to be checked before the next line looks inside.
        QVERIFY(now);
        QVERIFY(now->secondsLeft < 3 || result.out == (now->digits + u'\n').toUtf8());

        result = cli.run({u"edit"_s, u"Toko"_s, u"--totp-stdin"_s, pw},
                         lines({master, u"not-base32!"_s}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("neither an otpauth://totp/ URI nor Base32"));
        // The second line is present but empty, which means removal. It differs from the malformed
        // secret before it, which is an error with exit code 1.
        result = cli.run({u"edit"_s, u"Toko"_s, u"--totp-stdin"_s, pw}, lines({master, u""_s}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // The edit only reported success; that the secret is really gone shows in the totp command
        // now failing for want of one.
        result = cli.run({u"totp"_s, u"Toko"_s, pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("has no two-factor secret"));
    }

    // The password is made by the program, so the input has no second line, and the result can
    // only be judged by its properties: 12 characters, different from the old one, letters and
    // digits only.
    void generatedPasswordFollowsTheOptions() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s)});
        const CliResult result = Cli(dir.path())
                                     .run({u"edit"_s, u"Toko"_s, u"--generate"_s, u"--length"_s,
                                           u"12"_s, u"--no-symbols"_s, pw},
                                          lines({master}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // value(0) gives a default entry if the list is empty, so a vault that failed to open
        // shows up as length 0 instead of 12 and not as an index out of range.
        const Entry entry = openInWindow(dir.path()).value(0);
        QCOMPARE(entry.password.size(), 12);
        QVERIFY(entry.password != u"Old-Pass-1"_s);
        QVERIFY(!entry.password.contains(QRegularExpression(u"[^a-zA-Z0-9]"_s)));
    }

    // While the window holds the vault, writing commands stop before asking for a password and
    // change nothing; reading still works. Once the window is gone, the write goes through.
    void writesWaitForTheWindow() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s)});
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));
        const Cli cli(dir.path());
        {
            // The controller is only initialised, never unlocked: that alone is enough to hold the
            // vault against writers. The surrounding block ends its life before the last add.
            auto window = windowController(dir.path());
            awaitTask(window->init());
            // breaches must be refused like the plain edits. init runs on a directory that already
            // has a vault, and still the answer must be that it is open in the window.
            for (const QStringList &arguments :
                 {QStringList{u"add"_s, u"--title"_s, u"X"_s, u"--no-password"_s, pw},
                  QStringList{u"rm"_s, u"Toko"_s, u"--yes"_s, pw},
                  QStringList{u"fav"_s, u"Toko"_s, pw},
                  QStringList{u"edit"_s, u"Toko"_s, u"--generate"_s, pw},
                  QStringList{u"breaches"_s, pw}, QStringList{u"init"_s, pw}}) {
                const CliResult refused = cli.run(arguments, lines({master}));
                QCOMPARE(refused.exitCode, 1);
                QVERIFY2(refused.err.contains("open in sepal"), refused.err.constData());
            }
            const CliResult read = cli.run({u"ls"_s, pw}, lines({master}));
            QCOMPARE(read.exitCode, 0);
            QCOMPARE(read.out, QByteArray("Toko  budi\n"));
            // The unchanged bytes and the absent vault.tesk.tmp cover the whole loop and the ls at
            // once, so none of the refused commands may even have left a started save behind.
            QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
            QVERIFY(!QFile::exists(dir.file(u"vault.tesk.tmp"_s)));
        }
        // These are the same arguments as the first refused command, so the only difference is
        // that the controller is gone.
        const CliResult added =
            cli.run({u"add"_s, u"--title"_s, u"X"_s, u"--no-password"_s, pw}, lines({master}));
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QCOMPARE(openInWindow(dir.path()).size(), 2);
    }

    void wrongPasswordChangesNothing() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s)});
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));
        // The input is the beginning of the real master password, so a partial match must fail
        // too. Exit code 3 is kept for this case, which lets a script tell it from other failures.
        const CliResult result =
            Cli(dir.path()).run({u"fav"_s, u"Toko"_s, pw}, lines({u"Kebun-Teh"_s}));
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.err, QByteArray("sepal-cli: wrong master password\n"));
        QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
    }

    // Two entries of one title: the error lists both IDs, and each ID names its entry.
    void sharedTitleIsNeverGuessed() {
        TempVaultDir dir;
        // The entries are kept in variables because their IDs are generated and the expected
        // messages need them. The titles differ only in case, so "bank" matches both.
        const Entry anna = login(u"Bank"_s, u"anna"_s, u"Bank-One-11"_s);
        const Entry budi = login(u"BANK"_s, u"budi"_s, u"Bank-Two-22"_s);
        makeVault(dir.path(), {anna, budi});
        const Cli cli(dir.path());
        const CliResult ambiguous = cli.run({u"show"_s, u"bank"_s, pw}, lines({master}));
        QCOMPARE(ambiguous.exitCode, 1);
        QVERIFY(ambiguous.err.contains(QString(anna.id + u"  Bank (anna)"_s).toUtf8()));
        QVERIFY(ambiguous.err.contains(QString(budi.id + u"  BANK (budi)"_s).toUtf8()));
        // The ID leads to the second entry alone, although its title is still shared.
        const CliResult byId =
            cli.run({u"show"_s, budi.id, u"--field"_s, u"username"_s, pw}, lines({master}));
        QCOMPARE(byId.out, QByteArray("budi\n"));
    }

    // An imported title or note may carry terminal control sequences: listings show them as
    // "?", while --field gives the text as it is stored.
    void controlCharactersNeverReachTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Evil\x1b]0;owned\x07"_s, u"x\x1b[2J"_s, u"p"_s, {},
                                     u"line 1\nline 2\x1b[31m"_s)});
        const Cli cli(dir.path());
        const CliResult listed = cli.run({u"ls"_s, pw}, lines({master}));
        // Each control character becomes one "?" and the printable rest of the sequence stays, so
        // ESC[2J, which would clear the screen, is shown as ?[2J.
        QCOMPARE(listed.out, QByteArray("Evil?]0;owned?  x?[2J\n"));
        // The lookup works on the title as stored, so the argument carries the raw control
        // characters and not the form with "?" that ls prints.
        const CliResult shown =
            cli.run({u"show"_s, u"Evil\x1b]0;owned\x07"_s, pw}, lines({master}));
        QVERIFY(!shown.out.contains('\x1b'));
        // Line breaks inside notes are kept, while the escape character in the same text is
        // replaced.
        QVERIFY(shown.out.endsWith("Notes:\nline 1\nline 2?[31m\n"));
        const CliResult raw = cli.run(
            {u"show"_s, u"evil\x1b]0;OWNED\x07"_s, u"--field"_s, u"notes"_s, pw}, lines({master}));
        QCOMPARE(raw.out, QByteArray("line 1\nline 2\x1b[31m\n"));
    }

    // --json output parses, holds what it documents, and never a password.
    void jsonParsesBack() {
        TempVaultDir dir;
        Entry github = login(u"GitHub"_s, u"octo"_s, u"abc123"_s, u"https://github.com"_s);
        github.favorite = true;
        const Entry shop =
            login(u"Shop"_s, u"octo"_s, u"abc123"_s, u"shop.example"_s, u"line 1\nline 2"_s);
        // Two entries share the password abc123 and the third has none; the issue list and the
        // health figures below follow from that.
        makeVault(dir.path(), {github, shop, login(u"Notes"_s, u""_s, u""_s)});
        const Cli cli(dir.path());

        const CliResult listed = cli.run({u"ls"_s, u"--json"_s, pw}, lines({master}));
        const QJsonArray list = json(listed).array();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].toObject()[u"title"_s].toString(), u"GitHub"_s);
        QCOMPARE(list[0].toObject()[u"id"_s].toString(), github.id);
        QCOMPARE(list[0].toObject()[u"favorite"_s].toBool(), true);
        // Shop was stored second but is listed third, after Notes, because the list is sorted by
        // title.
        QCOMPARE(list[2].toObject()[u"url"_s].toString(), u"shop.example"_s);
        QVERIFY(!listed.out.contains("abc123"));

        const CliResult shown = cli.run({u"show"_s, u"Shop"_s, u"--json"_s, pw}, lines({master}));
        const QJsonObject entry = json(shown).object();
        QCOMPARE(entry[u"notes"_s].toString(), u"line 1\nline 2"_s);
        QCOMPARE(entry[u"hasPassword"_s].toBool(), true);
        // isNull is true for an explicit null and false for a missing key, so the field must be
        // present even though no breach check has been run.
        QVERIFY(entry[u"breachCount"_s].isNull());
        // "reused" comes from GitHub having the same password. The comparison also fixes the order
        // of the two words.
        QCOMPARE(entry[u"issues"_s].toArray(), QJsonArray({u"weak"_s, u"reused"_s}));
        QCOMPARE(entry[u"createdAt"_s].toString(), shop.createdAt.toText());
        QVERIFY(!entry.contains(u"password"_s));
        // The missing key alone would not prove much, so the whole output is searched for the
        // value as well.
        QVERIFY(!shown.out.contains("abc123"));

        // Naming the field is an explicit request, and then --json does contain the password.
        const CliResult field = cli.run(
            {u"show"_s, u"Shop"_s, u"--field"_s, u"password"_s, u"--json"_s, pw}, lines({master}));
        QVERIFY(json(field).object()[u"password"_s].toString() == u"abc123"_s);

        const QJsonObject health =
            json(cli.run({u"health"_s, u"--json"_s, pw}, lines({master}))).object();
        // Of three entries only the two with a password are counted. "reused" counts entries, not
        // distinct passwords, so one shared password gives 2.
        QCOMPARE(health[u"total"_s].toInt(), 2);
        QCOMPARE(health[u"score"_s].toInt(), 0);
        QCOMPARE(health[u"counts"_s].toObject()[u"reused"_s].toInt(), 2);
        QCOMPARE(health[u"counts"_s].toObject()[u"breached"_s].toInt(), 0);
        QCOMPARE(health[u"flagged"_s].toArray().size(), 2);
        QCOMPARE(health[u"flagged"_s].toArray()[0].toObject()[u"title"_s].toString(), u"GitHub"_s);
    }

    // --dry-run counts like the import dialog's preview and changes neither the vault nor the
    // export; a real import adds the new logins and, asked to, erases the export.
    void importCountsThenImports() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"GitHub"_s, u"octo"_s, u"gh-1"_s, u"https://github.com"_s)});
        const QString csv = dir.file(u"export.csv"_s);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,url,username,password\n"
                   "GitHub,github.com/login,OCTO,gh-1\n"
                   "Toko,toko.example,budi,toko-2\n"
                   "Kosong,kosong.example,x,\n");
        file.close();
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));
        const Cli cli(dir.path());

        const CliResult dry = cli.run({u"import"_s, csv, u"--dry-run"_s, pw}, lines({master}));
        QVERIFY2(dry.exitCode == 0, dry.err.constData());
        QCOMPARE(dry.out, QByteArray("New logins:        1\n"
                                     "Already present:   1\n"
                                     "Without password:  1\n"));
        QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
        QVERIFY(QFile::exists(csv));

        // The counts must be the same as in the dry run, because that run left both the vault and
        // the file alone.
        const CliResult done =
            cli.run({u"import"_s, csv, u"--delete-file"_s, u"--json"_s, pw}, lines({master}));
        QVERIFY2(done.exitCode == 0, done.err.constData());
        const QJsonObject counts = json(done).object();
        QCOMPARE(counts[u"new"_s].toInt(), 1);
        QCOMPARE(counts[u"duplicates"_s].toInt(), 1);
        QCOMPARE(counts[u"withoutPassword"_s].toInt(), 1);
        QCOMPARE(counts[u"imported"_s].toInt(), 1);
        QCOMPARE(counts[u"fileDeleted"_s].toBool(), true);
        QVERIFY(!QFile::exists(csv));
        // One login was there before and one was imported; the row without a password has not
        // become an entry.
        QCOMPARE(openInWindow(dir.path()).size(), 2);
    }

    void importOfSomethingElseIsRefused() {
        TempVaultDir dir;
        makeVault(dir.path(), {});
        const QString csv = dir.file(u"notes.csv"_s);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header has no password column, which is enough to refuse the file as a whole instead
        // of importing its rows.
        file.write("title,notes\nx,y\n");
        file.close();
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));
        const CliResult result = Cli(dir.path()).run({u"import"_s, csv, pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("notes.csv is not a password export"), result.err.constData());
        QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
    }

    // Everything that leaves in the export comes back: commas, quotes, line breaks, blanks
    // inside a password and non-ASCII text. The file is private, never overwritten, and the same
    // as what standard output gets.
    void exportImportsBackIntoAnEmptyVault() {
        TempVaultDir dir;
        // The values target what CSV handling tends to spoil: a comma in a title, a password that
        // starts and ends with a blank, a CR LF inside notes that must not turn into a bare LF,
        // and a password with =, +, @ and - that has to come back without any added escape.
        const QList<Entry> logins = {
            login(u"Bank, Utama"_s, u"anna"_s, u" pass \"with\" quotes, "_s,
                  u"https://bank.example/x"_s, u"PIN di laci\r\nkedua"_s),
            login(u"Kafe ☕"_s, u"büdi"_s, u"Kopi-Susu-5"_s, u"kafe.example"_s, u"catatan"_s),
            login(u"Surel"_s, u"rina@example.com"_s, u"Surel=+@-7"_s, u"mail.example"_s),
        };
        makeVault(dir.path(), logins);
        const QString csv = dir.file(u"export.csv"_s);
        const Cli cli(dir.path());

        const CliResult exported = cli.run({u"export"_s, csv, u"--yes"_s, pw}, lines({master}));
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        // The warning goes to standard error, so standard output can carry nothing but the export
        // when the target is "-".
        QVERIFY(exported.err.contains("every password in plain text"));
#ifndef Q_OS_WIN
        // Windows keeps no POSIX modes.
        QCOMPARE(modeOf(csv), 0600);
#endif
        QVERIFY(fileBytes(csv).startsWith("title,url,username,password,notes,totp\n"));

        // These bytes are the reference for two checks: the piped export must equal them, and the
        // refused second export must leave them in place.
        const QByteArray written = fileBytes(csv);
        // Standard output carries the same bytes, on Windows too (no CR LF, no code page).
        const CliResult piped = cli.run({u"export"_s, u"-"_s, u"--yes"_s, pw}, lines({master}));
        QVERIFY2(piped.exitCode == 0, piped.err.constData());
        QVERIFY(piped.out == written);
        // --yes agrees to writing plain text but does not allow an existing file to be replaced.
        const CliResult again = cli.run({u"export"_s, csv, u"--yes"_s, pw}, lines({master}));
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains("already exists"));
        QVERIFY(fileBytes(csv) == written);

        // A second, empty vault is needed, since in the first one every row would count as already
        // present.
        TempVaultDir fresh;
        makeVault(fresh.path(), {});
        const CliResult imported = Cli(fresh.path()).run({u"import"_s, csv, pw}, lines({master}));
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        QVERIFY(loginsOf(openInWindow(fresh.path())) == loginsOf(logins));
    }

    void exportRefusesALink() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Old-Pass-1"_s)});
        const QString link = dir.file(u"link.csv"_s);
        // The link points to a file that does not exist. QFile::exists reports false for such a
        // link, so a plain existence check would not stop the export, and writing through the link
        // would create target.csv.
        QVERIFY(QFile::link(dir.file(u"target.csv"_s), link));
        const CliResult result =
            Cli(dir.path()).run({u"export"_s, link, u"--yes"_s, pw}, lines({master}));
        QCOMPARE(result.exitCode, 1);
        QVERIFY(!QFile::exists(dir.file(u"target.csv"_s)));
    }

    // What show --json prints goes back in through add --json, with a password; a list of
    // entries is one save, so the backup is still the vault from before.
    void addFromJsonIsOneSave() {
        TempVaultDir dir;
        makeVault(dir.path(),
                  {login(u"Toko"_s, u"budi"_s, u"Toko-Pass-1"_s, u"toko.example"_s, u"catatan"_s)});
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));
        const Cli cli(dir.path());
        QJsonObject shown =
            json(cli.run({u"show"_s, u"Toko"_s, u"--json"_s, pw}, lines({master}))).object();
        // The object printed by show is reused as input, with its ID and times still in it. The
        // title is changed to tell the copy from the original, and the password is added because
        // show --json leaves it out.
        shown[u"title"_s] = u"Toko lain"_s;
        shown[u"password"_s] = u"Lain-Pass-2"_s;
        const QJsonObject second{{u"title"_s, u"  Kafe "_s}, {u"favorite"_s, true}};
        // toJson writes indented text over many lines, so after the password line everything up to
        // the end of the input has to be read as one document.
        const QByteArray input =
            lines({master}) + QJsonDocument(QJsonArray{shown, second}).toJson();

        const CliResult added = cli.run({u"add"_s, u"--json"_s, pw}, input);
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QCOMPARE(added.out, QByteArray("Added 2 entries\n"));
        // Had each entry been saved separately, the backup would already hold the first of them.
        QCOMPARE(fileBytes(dir.file(u"vault.tesk.bak"_s)), before);
        const QList<Entry> entries = openInWindow(dir.path());
        QCOMPARE(entries.size(), 3);
        // Sorted by title the vault now reads Kafe, Toko, Toko lain. The second object gave only a
        // title and the favourite mark, so its other fields are empty.
        QCOMPARE(entries[0].title, u"Kafe"_s);
        QVERIFY(entries[0].favorite);
        QVERIFY(entries[0].password.isEmpty());
        QCOMPARE(entries[2].title, u"Toko lain"_s);
        // The ID in the input is not taken over; otherwise the copy and the original would share
        // one.
        QVERIFY(entries[2].id != shown[u"id"_s].toString());
        QVERIFY(entries[2].password == u"Lain-Pass-2"_s);
        QCOMPARE(entries[2].notes, u"catatan"_s);
    }

    // An export piped into an import: no plain-text file on disk at any point.
    void exportPipesIntoImport() {
        TempVaultDir from;
        const QList<Entry> logins = {
            login(u"Bank, Utama"_s, u"anna"_s, u" pass \"q\", "_s, u"bank.example"_s,
                  u"PIN\r\nkedua"_s),
            login(u"Kafe ☕"_s, u"büdi"_s, u"Kopi-Susu-5"_s, u"kafe.example"_s)};
        makeVault(from.path(), logins);
        const CliResult exported =
            Cli(from.path()).run({u"export"_s, u"-"_s, u"--yes"_s, pw}, lines({master}));
        QVERIFY2(exported.exitCode == 0, exported.err.constData());

        TempVaultDir to;
        makeVault(to.path(), {});
        // The input is the password line followed directly by the CSV bytes. Only the first line
        // may be consumed as password, and the CR LF inside the quoted notes must pass through
        // unchanged.
        const CliResult imported = Cli(to.path()).run({u"import"_s, u"-"_s, u"--quiet"_s, pw},
                                                      lines({master}) + exported.out);
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        QVERIFY(imported.out.isEmpty());
        QVERIFY(!imported.err.contains("plain text"));
        QVERIFY(loginsOf(openInWindow(to.path())) == loginsOf(logins));
        // Hidden files are included because a name starting with a dot would otherwise be left out
        // of the listing.
        QCOMPARE(QDir(to.path()).entryList(QDir::Files | QDir::Hidden).filter(u".csv"_s),
                 QStringList());
    }

    // --quiet leaves out what was done, never what was asked for or a failure.
    void quietWritesSayNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("add") << QStringList{u"add"_s, u"--title"_s, u"Baru"_s, u"--no-password"_s,
                                            u"-q"_s}
                             << 0;
        // This row puts the flag before the command and the others put -q after it; both places
        // must work.
        QTest::newRow("edit") << QStringList{u"--quiet"_s, u"edit"_s, u"Toko"_s, u"--url"_s,
                                             u"x.example"_s}
                              << 0;
        QTest::newRow("fav") << QStringList{u"fav"_s, u"Toko"_s, u"-q"_s} << 0;
        QTest::newRow("rm") << QStringList{u"rm"_s, u"Toko"_s, u"--yes"_s, u"-q"_s} << 0;
        // No entry is called Nope, so the command fails, and the reason must appear on standard
        // error despite -q.
        QTest::newRow("a failure") << QStringList{u"rm"_s, u"Nope"_s, u"--yes"_s, u"-q"_s} << 1;
    }
    void quietWritesSayNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Toko-Pass-1"_s)});
        const CliResult result = Cli(dir.path()).run(arguments << pw, lines({master}));
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(result.out.isEmpty());
        // Standard error must be empty exactly when the command succeeded, so one line covers both
        // the silent rows and the failing one.
        QCOMPARE(result.err.isEmpty(), exitCode == 0);
    }

    // A name that is one entry's ID and another's title names neither: both are listed, and
    // TITLE/USERNAME still reaches each.
    void idThatIsAlsoATitleIsNeverGuessed() {
        TempVaultDir dir;
        const Entry first = login(u"Toko"_s, u"budi"_s, u"Toko-Pass-1"_s);
        // The second entry has the ID of the first as its title, so looking up first.id hits one
        // entry by ID and the other by title.
        const Entry second = login(first.id, u"rina"_s, u"Rina-Pass-2"_s);
        makeVault(dir.path(), {first, second});
        const Cli cli(dir.path());
        const CliResult both = cli.run({u"show"_s, first.id, pw}, lines({master}));
        QCOMPARE(both.exitCode, 1);
        QVERIFY(both.err.contains("is the ID of one entry and names another"));
        QVERIFY(both.err.contains((first.id + u"  Toko (budi)"_s).toUtf8()));
        QVERIFY(both.err.contains((second.id + u"  "_s + first.id + u" (rina)"_s).toUtf8()));
        // The part before the slash is matched as a title and the part after it as a username,
        // which leaves only the second entry.
        const CliResult named = cli.run(
            {u"show"_s, first.id + u"/rina"_s, u"--field"_s, u"username"_s, pw}, lines({master}));
        QCOMPARE(named.out, QByteArray("rina\n"));
    }

    // One unlock for many commands; between them the vault's lock is free, so the window can
    // write, and the shell's next command reads what it wrote.
    void shellHoldsTheLockOnlyPerCommand() {
        TempVaultDir dir;
        makeVault(dir.path(), {login(u"Toko"_s, u"budi"_s, u"Toko-Pass-1"_s)});
        // A bare QProcess is used because the shell has to stay alive with its input open while
        // the window acts in between, whereas cli.run is given its whole input at once.
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral(SEPAL_CLI), {u"--data-dir"_s, dir.path(), u"shell"_s, pw});
        // Sends the text and collects output until the expected part appears. If 10 seconds pass
        // without new output, or the process ends, it returns what it has, so the caller's check
        // fails with no endless wait.
        const auto answer = [&shell](const QByteArray &line, const QByteArray &expected) {
            shell.write(line);
            QByteArray out;
            // Output can arrive in pieces that split a line, so the search runs over everything
            // collected so far and not just the newest piece.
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
            // The shell process is still running and unlocked here, yet the vault must not count
            // as open elsewhere.
            QVERIFY(!window->openElsewhere());
            QVERIFY(awaitTask(window->unlock(master)));
            QCOMPARE(window->entries().size(), 2);
            // This save happens behind the shell's back; the ls below can show the entry only if
            // the shell reads the file again.
            awaitTask(window->upsert(login(u"Dari jendela"_s, u""_s, u""_s)));
        }
        // Toko sorts last, so once it has arrived the lines before it have arrived too.
        const QByteArray listed = answer("ls\n", "Toko");
        // The title column is as wide as the longest title plus two blanks: "Dari jendela" has 12
        // characters, so "Kafe baru" with 9 is followed by 5 blanks. An entry without a username
        // gets no trailing blanks.
        QVERIFY(listed.contains("Dari jendela\nKafe baru     ani\nToko"));
        shell.write("exit\n");
        // The exit code is meaningful only after the process has ended, so this wait must come
        // first.
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
    }

    // Without passwords there is nothing to ask the service, so the check needs no network.
    void breachCheckOfAVaultWithoutPasswords() {
        TempVaultDir dir;
        // The single entry has an empty password, so the number of checked passwords must be 0 and
        // the command still succeeds.
        makeVault(dir.path(), {login(u"Catatan"_s, u"x"_s, u""_s)});
        const CliResult result =
            Cli(dir.path()).run({u"breaches"_s, u"--json"_s, pw}, lines({master}));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(json(result).object()[u"checkedPasswords"_s].toInt(), 0);
    }
};

// Provides a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSharedVault)
#include "test_shared_vault.moc"
