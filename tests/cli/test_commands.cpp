#include "await_task.h"
#include "cli_process.h"

#include "core/app_info.h"

#include <QRegularExpression>
#include <QTest>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
const QString githubPassword = QStringLiteral("gh-Secret-1");

Entry entry(VaultController &vault, const QString &title, const QString &username,
            const QString &password, const QString &url, const QString &notes = {},
            bool favorite = false) {
    Entry made = Entry::create(
        {.title = title, .username = username, .password = password, .url = url, .notes = notes},
        vault.now());
    made.favorite = favorite;
    return made;
}

} // namespace

// Each row runs the real program on one vault. None of them may change it: they read, or are
// refused before anything is written.
class TestCommands : public QObject {
    Q_OBJECT

    TempVaultDir _dir;
    QByteArray _vaultBefore;

private slots:
    void initTestCase() {
        auto vault = windowController(_dir.path());
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        Entry gmail = entry(*vault, "Gmail", "alice@example.com", "Mail-Pass-99", "mail.google.com",
                            "recovery word: tamarind", true);
        gmail.totp = QStringLiteral("otpauth://totp/Gmail?secret=JBSWY3DPEHPK3PXP");
        awaitTask(vault->addAll({
            entry(*vault, "GitHub", "octo", githubPassword, "https://github.com/login"),
            gmail,
            entry(*vault, "Bank", "anna", "Bank-One-11", "bank.example"),
            entry(*vault, "bank", "budi", "Bank-Two-22", "bank.example"),
            entry(*vault, "Wifi", "", "", ""),
        }));
        _vaultBefore = fileBytes(_dir.file("vault.tesk"));
    }

    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outPattern"); // the whole standard output
        QTest::addColumn<QString>("errPart");    // a part of standard error

        const QByteArray key = lines({master});
        const QString pw = QStringLiteral("--password-stdin");

        QTest::newRow("ls in title order") << QStringList{"ls", pw} << key << 0
                                           << "(Bank|bank) .*\n(Bank|bank) .*\nGitHub  octo\n"
                                              "Gmail   alice@example.com\nWifi\n"
                                           << "";
        QTest::newRow("ls searches titles without case")
            << QStringList{"ls", "GIT", pw} << key << 0 << "GitHub  octo\n"
            << "";
        QTest::newRow("ls searches usernames")
            << QStringList{"ls", "ALICE", pw} << key << 0 << "Gmail  alice@example.com\n"
            << "";
        QTest::newRow("ls searches websites")
            << QStringList{"ls", "  login ", pw} << key << 0 << "GitHub  octo\n"
            << "";
        QTest::newRow("ls does not search notes")
            << QStringList{"ls", "tamarind", pw} << key << 0 << ""
            << "";
        QTest::newRow("ls of favourites")
            << QStringList{"ls", "--favorites", pw} << key << 0 << "Gmail  alice@example.com\n"
            << "";
        QTest::newRow("show a field")
            << QStringList{"show", "gitHUB", "--field", "username", pw} << key << 0 << "octo\n"
            << "";
        QTest::newRow("show the password when asked")
            << QStringList{"show", "GitHub", "--field", "password", pw} << key << 0
            << QRegularExpression::escape(githubPassword) + "\n"
            << "";
        QTest::newRow("show hides the password")
            << QStringList{"show", "GitHub", pw} << key << 0
            << "Title: +GitHub\nUsername: +octo\nWebsite: +https://github.com/login\n"
               "Password: +\\(hidden; --field password shows it\\)\n(.*\n)*ID: +[0-9a-f]{16}\n"
            << "";
        QTest::newRow("show notes") << QStringList{"show", "Gmail", "--field", "notes", pw} << key
                                    << 0 << "recovery word: tamarind\n"
                                    << "";
        QTest::newRow("show the two-factor secret when asked")
            << QStringList{"show", "Gmail", "--field", "totp", pw} << key << 0
            << "otpauth://totp/Gmail\\?secret=JBSWY3DPEHPK3PXP\n"
            << "";
        QTest::newRow("show names a two-factor secret without it")
            << QStringList{"show", "Gmail", pw} << key << 0
            << "(.*\n)*Two-factor: +\\(hidden; totp NAME gives the code, --field totp the "
               "secret\\)\n(.*\n)*"
            << "";
        QTest::newRow("totp prints the current code")
            << QStringList{"totp", "gmail", pw} << key << 0 << "[0-9]{6}\n"
            << "";
        QTest::newRow("totp as JSON") << QStringList{"totp", "Gmail", "--json", pw} << key << 0
                                      << "\\{\"code\":\"[0-9]{6}\",\"secondsLeft\":[0-9]+\\}\n"
                                      << "";
        QTest::newRow("totp of an entry without one")
            << QStringList{"totp", "GitHub", pw} << key << 1 << ""
            << "\"GitHub\" has no two-factor secret";
        QTest::newRow("show with a shared title")
            << QStringList{"show", "BANK", pw} << key << 1 << ""
            << "\"BANK\" matches 2 entries";
        QTest::newRow("show of no entry") << QStringList{"show", "Nope", pw} << key << 1 << ""
                                          << "no entry is named \"Nope\"";
        QTest::newRow("show of an unknown field")
            << QStringList{"show", "GitHub", "--field", "pin", pw} << key << 2 << ""
            << "--field must be one of";
        QTest::newRow("wrong master password")
            << QStringList{"ls", pw} << lines({"not the password"}) << 3 << ""
            << "wrong master password";
        QTest::newRow("no terminal and no --password-stdin") << QStringList{"ls"} << key << 2 << ""
                                                             << "--password-stdin";
        QTest::newRow("empty standard input") << QStringList{"ls", pw} << QByteArray() << 2 << ""
                                              << "standard input ended";
        QTest::newRow("a password as an argument")
            << QStringList{"ls", "--password", "x"} << key << 2 << ""
            << "never taken as arguments";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << key << 2 << ""
                                         << "unknown command \"frobnicate\"";
        QTest::newRow("unknown option") << QStringList{"ls", "--frob"} << key << 2 << ""
                                        << "unknown option --frob";
        QTest::newRow("option of another command")
            << QStringList{"ls", "--words", "3", pw} << key << 2 << ""
            << "ls does not take --words";
        QTest::newRow("change-master is for the window")
            << QStringList{"change-master"} << key << 2 << ""
            << "only available in the sepal window";
        QTest::newRow("pin is for the window") << QStringList{"pin", "set"} << key << 2 << ""
                                               << "only available in the sepal window";
        QTest::newRow("generate") << QStringList{"generate", "--length", "30", "--no-symbols"}
                                  << key << 0 << "[a-km-zA-HJ-NP-Z2-9]{30}\n"
                                  << "";
        QTest::newRow("generate lower case only")
            << QStringList{"generate", "--no-upper", "--no-digits", "--no-symbols"} << key << 0
            << "[a-km-z]{20}\n"
            << "";
        QTest::newRow("generate too short")
            << QStringList{"generate", "--length", "3"} << key << 2 << ""
            << "--length must be a whole number from 4 to 256";
        QTest::newRow("passphrase")
            << QStringList{"passphrase", "--words", "3"} << key << 0
            << "[A-Z][a-z]+(\\d\\d)?-[A-Z][a-z]+(\\d\\d)?-[A-Z][a-z]+(\\d\\d)?\n"
            << "";
        QTest::newRow("version") << QStringList{"--version"} << key << 0
                                 << QRegularExpression::escape("sepal-cli " + programVersion()) +
                                        "\n"
                                 << "";
        QTest::newRow("empty data directory")
            << QStringList{"ls", "--data-dir", "", pw} << key << 2 << ""
            << "--data-dir needs a directory";
        QTest::newRow("no command") << QStringList{} << key << 2 << ""
                                    << "Usage: sepal-cli";
        QTest::newRow("init where a vault is")
            << QStringList{"init", pw} << lines({master, master}) << 1 << ""
            << "a vault already exists";
        QTest::newRow("add without a title")
            << QStringList{"add", "--username", "x", pw} << key << 2 << ""
            << "add needs --title";
        QTest::newRow("generator options without --generate")
            << QStringList{"add", "--title", "X", "--length", "30", pw} << key << 2 << ""
            << "--length goes with --generate";
        QTest::newRow("edit without a change")
            << QStringList{"edit", "GitHub", pw} << key << 2 << ""
            << "edit needs something to change";
        QTest::newRow("edit with a shared title")
            << QStringList{"edit", "bank", "--url", "x.example", pw} << key << 1 << ""
            << "\"bank\" matches 2 entries";
        QTest::newRow("rm without a terminal or --yes")
            << QStringList{"rm", "GitHub", pw} << key << 2 << ""
            << "confirm with --yes";
        QTest::newRow("rm with a shared title")
            << QStringList{"rm", "Bank", "--yes", pw} << key << 1 << ""
            << "\"Bank\" matches 2 entries";
        QTest::newRow("fav of no entry") << QStringList{"fav", "Nope", pw} << key << 1 << ""
                                         << "no entry is named";
        QTest::newRow("export without --yes")
            << QStringList{"export", "out.csv", pw} << key << 2 << ""
            << "every password in plain text";
        QTest::newRow("import --dry-run with --delete-file")
            << QStringList{"import", "x.csv", "--dry-run", "--delete-file", pw} << key << 2 << ""
            << "--dry-run changes nothing";
        QTest::newRow("ls with IDs") << QStringList{"ls", "--ids", "GitHub", pw} << key << 0
                                     << "[0-9a-f]{16}  GitHub  octo\n"
                                     << "";
        QTest::newRow("ls with -q")
            << QStringList{"-q", "ls", "GIT", pw} << key << 0 << "GitHub  octo\n"
            << "";
        QTest::newRow("TITLE/USERNAME names one of a shared title")
            << QStringList{"show", "bank/BUDI", "-f", "url", pw} << key << 0 << "bank.example\n"
            << "";
        QTest::newRow("TITLE/USERNAME of no entry")
            << QStringList{"show", "Bank/nobody", pw} << key << 1 << ""
            << "no entry is named \"Bank/nobody\"";
        QTest::newRow("a shared title suggests TITLE/USERNAME")
            << QStringList{"show", "bank", pw} << key << 1 << ""
            << "name one by its ID or as TITLE/USERNAME";
        QTest::newRow("help of a command") << QStringList{"help", "add"} << key << 0
                                           << "Usage: sepal-cli add (.*\n)*.*--json(.*\n)*"
                                           << "";
        QTest::newRow("--help of a command")
            << QStringList{"clip", "--help"} << key << 0 << "Usage: sepal-cli clip (.*\n)*"
            << "";
        QTest::newRow("help of no command") << QStringList{"help", "frob"} << key << 2 << ""
                                            << "unknown command \"frob\"";
        QTest::newRow("short length") << QStringList{"generate", "-l30", "--no-symbols"} << key << 0
                                      << "[a-km-zA-HJ-NP-Z2-9]{30}\n"
                                      << "";
        QTest::newRow("short length apart")
            << QStringList{"generate", "-l", "6"} << key << 0 << "\\S{6}\n"
            << "";
        QTest::newRow("unknown short option") << QStringList{"generate", "-z"} << key << 2 << ""
                                              << "unknown option -z";
        QTest::newRow("generate without excluded characters")
            << QStringList{"generate",     "--no-upper", "--no-digits",
                           "--no-symbols", "--exclude",  "abcdefghijk"}
            << key << 0 << "[m-z]{20}\n"
            << "";
        QTest::newRow("exclude everything")
            << QStringList{"generate",     "--no-upper", "--no-digits",
                           "--no-symbols", "--exclude",  "abcdefghijkmnopqrstuvwxyz"}
            << key << 2 << ""
            << "--exclude leaves no character";
        QTest::newRow("passphrase with a separator")
            << QStringList{"passphrase", "-w", "3", "--separator", " + "} << key << 0
            << "[A-Z][a-z]+(\\d\\d)? \\+ [A-Z][a-z]+(\\d\\d)? \\+ [A-Z][a-z]+(\\d\\d)?\n"
            << "";
        QTest::newRow("estimate a strong password")
            << QStringList{"estimate"} << QByteArray("Xk7#pQ9!mW2@vR5$tY8&\n") << 0
            << "very strong \\(about 131 bits\\)\n"
            << "";
        QTest::newRow("estimate a common password")
            << QStringList{"estimate", "--json"} << QByteArray("Password123!\n") << 0
            << "\\{\"strength\":\"very weak\",\"bits\":0\\}\n"
            << "";
        QTest::newRow("estimate of nothing") << QStringList{"estimate"} << QByteArray() << 1 << ""
                                             << "no password on standard input";
        QTest::newRow("export to standard output")
            << QStringList{"export", "-", "--yes", pw} << key << 0
            << "title,url,username,password,notes,totp\n(.*\n){5}"
            << "standard output will hold every password";
        QTest::newRow("import from standard input, counted")
            << QStringList{"import", "-", "--dry-run", pw}
            << key + "name,url,username,password\nGitHub,github.com,octo,gh-Secret-1\nNew,n."
                     "example,a,b\n"
            << 0 << "New logins: +1\nAlready present: +1\nWithout password: +0\n"
            << "";
        QTest::newRow("import names unreadable two-factor secrets")
            << QStringList{"import", "-", "--dry-run", pw}
            << key + "name,password,login_totp\nNew,b,not-base32!\nOther,c,JBSWY3DP\n"
            << 0
            << "New logins: +2\nAlready present: +0\nWithout password: +0\n"
               "Unreadable 2FA: +1 \\(those logins come without it\\)\n"
            << "";
        QTest::newRow("import from standard input that is no export")
            << QStringList{"import", "-", pw} << key + "title,notes\nx,y\n"
            << 1 << ""
            << "standard input is not a password export";
        QTest::newRow("standard input is no file to delete")
            << QStringList{"import", "-", "--delete-file", pw} << key << 2 << ""
            << "standard input is none";
        QTest::newRow("add --json of no JSON")
            << QStringList{"add", "--json", pw} << key + "{\"title\": " << 1 << ""
            << "standard input is not JSON";
        QTest::newRow("add --json of an entry without a title")
            << QStringList{"add", "--json", pw} << key + "[{\"title\":\"A\"},{\"url\":\"x\"}]" << 1
            << ""
            << "entry 2 of standard input: no \"title\"; nothing was added";
        QTest::newRow("add --json with other options")
            << QStringList{"add", "--json", "--title", "X", pw} << key << 2 << ""
            << "add does not take --title";
        QTest::newRow("clip without a display")
            << QStringList{"clip", "GitHub", pw} << key << 1 << ""
            << "no display to copy to";
        QTest::newRow("clip of an unknown field")
            << QStringList{"clip", "GitHub", "--field", "notes", pw} << key << 2 << ""
            << "--field must be one of: password, username";
        QTest::newRow("shell refuses options of its own inside")
            << QStringList{"shell", pw} << key + "ls --data-dir /nowhere\n"
            << 2 << ""
            << "--data-dir is given to the shell itself";
        QTest::newRow("shell keeps its input for commands")
            << QStringList{"shell", pw} << key + "import -\nname,url,username,password\n"
            << 2 << ""
            << "standard input holds the shell's commands";
        QTest::newRow("shell with a wrong master password")
            << QStringList{"shell", pw} << lines({"nope", "ls"}) << 3 << ""
            << "wrong master password";
        QTest::newRow("shell refuses a quote left open")
            << QStringList{"shell", pw} << key + "show \"GitHub\n"
            << 2 << ""
            << "a quote is left open";
        QTest::newRow("import of a missing file")
            << QStringList{"import", "missing.csv", pw} << key << 1 << ""
            << "missing.csv is not a file";
    }

    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, outPattern);
        QFETCH(QString, errPart);

        const CliResult result = Cli(_dir.path()).run(arguments, input);
        QVERIFY2(result.exitCode == exitCode, result.err.constData());
        // Standard output may hold a password: matched without printing it.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(outPattern));
        QVERIFY(whole.match(QString::fromUtf8(result.out)).hasMatch());
        QVERIFY2(result.err.contains(errPart.toUtf8()), result.err.constData());
        if (exitCode != 0)
            QVERIFY(result.out.isEmpty());
        QCOMPARE(fileBytes(_dir.file("vault.tesk")), _vaultBefore);
        QVERIFY(!QFile::exists(_dir.file("vault.tesk.tmp")));
    }

    // The help names every command, the options and the JSON forms.
    void helpDocumentsTheCommands() {
        const CliResult result = Cli(_dir.path()).runRaw({"--help"});
        QCOMPARE(result.exitCode, 0);
        const QString text = QString::fromUtf8(result.out);
        for (const char *word : {"init",
                                 "ls [QUERY]",
                                 "show NAME",
                                 "add",
                                 "edit",
                                 "rm",
                                 "fav",
                                 "generate",
                                 "passphrase",
                                 "import FILE.csv|-",
                                 "clip NAME",
                                 "shell",
                                 "estimate",
                                 "--quiet",
                                 "--dry-run",
                                 "--delete-file",
                                 "health",
                                 "breaches",
                                 "export FILE.csv|-",
                                 "change-master",
                                 "pin set|remove",
                                 "--json",
                                 "--password-stdin",
                                 "--data-dir",
                                 "Exit status"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
