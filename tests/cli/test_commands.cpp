/*
 * Builds one vault of five entries and runs the real command-line program on it, one table row at
 * a time. commands_data() supplies the arguments, the input and what to expect, and commands()
 * runs the row and compares. The vault file's bytes are kept after the set-up and checked after
 * each row, so rows can share the vault and do not depend on their order. In the table 0 is
 * success, 2 a refused command line or input, 3 a wrong master password and 1 the other failures.
 */
#include "await_task.h"
#include "cli_process.h"

#include "core/app_info.h"

#include <QRegularExpression>
#include <QTest>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

const QString master = u"Kebun-Teh-Pagi-27-Hujan"_s;
// The row that counts an import from standard input repeats this value inside its CSV text; change
// both together, so that it still describes a login the vault has.
const QString githubPassword = u"gh-Secret-1"_s;

// The favourite mark is set after Entry::create(), which is given only the text fields here. The
// time comes from the vault's own clock.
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
    // The vault file as the set-up left it, the reference for every row.
    QByteArray _vaultBefore;

private slots:
    void initTestCase() {
        auto vault = windowController(_dir.path());
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        // The only entry with notes, a favourite mark and a two-factor secret, so the rows about
        // those expect this one alone.
        Entry gmail = entry(*vault, u"Gmail"_s, u"alice@example.com"_s, u"Mail-Pass-99"_s,
                            u"mail.google.com"_s, u"recovery word: tamarind"_s, true);
        gmail.totp = u"otpauth://totp/Gmail?secret=JBFHX9CSUMMI2IFV"_s;
        awaitTask(vault->addAll({
            entry(*vault, u"GitHub"_s, u"octo"_s, githubPassword, u"https://github.com/login"_s),
            gmail,
            entry(*vault, u"Bank"_s, u"anna"_s, u"Bank-One-11"_s, u"bank.example"_s),
            entry(*vault, u"bank"_s, u"budi"_s, u"Bank-Two-22"_s, u"bank.example"_s),
            entry(*vault, u"Wifi"_s, u""_s, u""_s, u""_s),
        }));
        // Read last, when the entries have been saved; an earlier copy would differ from the file
        // that the rows see.
        _vaultBefore = fileBytes(_dir.file(u"vault.tesk"_s));
    }

    // Qt Test calls commands() once for each row built here. Values are streamed in the order of
    // the columns and must have their types: a bare string literal becomes a QString, which suits
    // the last two columns, while the input has to be a QByteArray.
    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outPattern"); // the whole standard output
        QTest::addColumn<QString>("errPart");    // a part of standard error

        // Ends with a line break, so text appended to it in later rows starts on a line of its
        // own, after the password.
        const QByteArray key = lines({master});
        const QString pw = u"--password-stdin"_s;

        // Bank and bank differ only in case, so either may come first. Usernames line up two
        // spaces after the longest title: GitHub has 6 letters, so Gmail with 5 is followed by 3
        // spaces. Wifi has no username and its line ends at the title.
        QTest::newRow("ls in title order") << QStringList{u"ls"_s, pw} << key << 0
                                           << "(Bank|bank) .*\n(Bank|bank) .*\nGitHub  octo\n"
                                              "Gmail   alice@example.com\nWifi\n"
                                           << "";
        QTest::newRow("ls searches titles without case")
            << QStringList{u"ls"_s, u"GIT"_s, pw} << key << 0 << "GitHub  octo\n"
            << "";
        // The column fits the entries listed: with Gmail alone it is 5 letters wide, so 2 spaces
        // follow instead of 3.
        QTest::newRow("ls searches usernames")
            << QStringList{u"ls"_s, u"ALICE"_s, pw} << key << 0 << "Gmail  alice@example.com\n"
            << "";
        // The word stands only in GitHub's web address. The blanks around it must not count, or
        // nothing would match.
        QTest::newRow("ls searches websites")
            << QStringList{u"ls"_s, u"  login "_s, pw} << key << 0 << "GitHub  octo\n"
            << "";
        // The word is in Gmail's notes. A search without a match prints nothing and still ends
        // with 0.
        QTest::newRow("ls does not search notes")
            << QStringList{u"ls"_s, u"tamarind"_s, pw} << key << 0 << ""
            << "";
        QTest::newRow("ls of favourites") << QStringList{u"ls"_s, u"--favorites"_s, pw} << key << 0
                                          << "Gmail  alice@example.com\n"
                                          << "";
        QTest::newRow("show a field")
            << QStringList{u"show"_s, u"gitHUB"_s, u"--field"_s, u"username"_s, pw} << key << 0
            << "octo\n"
            << "";
        // The pattern column is a regular expression, so fixed text with special characters has to
        // be escaped.
        QTest::newRow("show the password when asked")
            << QStringList{u"show"_s, u"GitHub"_s, u"--field"_s, u"password"_s, pw} << key << 0
            << QRegularExpression::escape(githubPassword) + u"\n"_s << "";
        // The loose middle part lets further lines stand between the password line and the ID,
        // whose form is fixed at 16 hexadecimal digits.
        QTest::newRow("show hides the password")
            << QStringList{u"show"_s, u"GitHub"_s, pw} << key << 0
            << "Title: +GitHub\nUsername: +octo\nWebsite: +https://github.com/login\n"
               "Password: +\\(hidden; --field password shows it\\)\n(.*\n)*ID: +[0-9a-f]{16}\n"
            << "";
        QTest::newRow("show notes")
            << QStringList{u"show"_s, u"Gmail"_s, u"--field"_s, u"notes"_s, pw} << key << 0
            << "recovery word: tamarind\n"
            << "";
        QTest::newRow("show the two-factor secret when asked")
            << QStringList{u"show"_s, u"Gmail"_s, u"--field"_s, u"totp"_s, pw} << key << 0
            << "otpauth://totp/Gmail\\?secret=JBFHX9CSUMMI2IFV\n"
            << "";
        QTest::newRow("show names a two-factor secret without it")
            << QStringList{u"show"_s, u"Gmail"_s, pw} << key << 0
            << "(.*\n)*Two-factor: +\\(hidden; totp NAME gives the code, --field totp the "
               "secret\\)\n(.*\n)*"
            << "";
        // The code changes with time, so only its form of six digits can be checked.
        QTest::newRow("totp prints the current code")
            << QStringList{u"totp"_s, u"gmail"_s, pw} << key << 0 << "[0-9]{6}\n"
            << "";
        QTest::newRow("totp as JSON") << QStringList{u"totp"_s, u"Gmail"_s, u"--json"_s, pw} << key
                                      << 0 << "\\{\"code\":\"[0-9]{6}\",\"secondsLeft\":[0-9]+\\}\n"
                                      << "";
        QTest::newRow("totp of an entry without one")
            << QStringList{u"totp"_s, u"GitHub"_s, pw} << key << 1 << ""
            << "\"GitHub\" has no two-factor secret";
        // Case is ignored, so BANK fits both Bank and bank. The program has to refuse rather than
        // pick one.
        QTest::newRow("show with a shared title")
            << QStringList{u"show"_s, u"BANK"_s, pw} << key << 1 << ""
            << "\"BANK\" matches 2 entries";
        QTest::newRow("show of no entry") << QStringList{u"show"_s, u"Nope"_s, pw} << key << 1 << ""
                                          << "no entry is named \"Nope\"";
        QTest::newRow("show of an unknown field")
            << QStringList{u"show"_s, u"GitHub"_s, u"--field"_s, u"pin"_s, pw} << key << 2 << ""
            << "--field must be one of";
        // The one status of its own, 3, lets a script tell a wrong password from other failures.
        QTest::newRow("wrong master password")
            << QStringList{u"ls"_s, pw} << lines({u"not the password"_s}) << 3 << ""
            << "wrong master password";
        // Standard input is a pipe here, so there is no terminal to prompt on. The password
        // waiting in it is not taken without the option.
        QTest::newRow("no terminal and no --password-stdin")
            << QStringList{u"ls"_s} << key << 2 << ""
            << "--password-stdin";
        // Not even an empty line arrives, which is a different case from a wrong password and
        // gives 2 instead of 3.
        QTest::newRow("empty standard input") << QStringList{u"ls"_s, pw} << QByteArray() << 2 << ""
                                              << "standard input ended";
        // Gets a message of its own, not the one for an unknown option.
        QTest::newRow("a password as an argument")
            << QStringList{u"ls"_s, u"--password"_s, u"x"_s} << key << 2 << ""
            << "never taken as arguments";
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << key << 2 << ""
                                         << "unknown command \"frobnicate\"";
        QTest::newRow("unknown option") << QStringList{u"ls"_s, u"--frob"_s} << key << 2 << ""
                                        << "unknown option --frob";
        // The option exists, but for passphrase; each command accepts only its own.
        QTest::newRow("option of another command")
            << QStringList{u"ls"_s, u"--words"_s, u"3"_s, pw} << key << 2 << ""
            << "ls does not take --words";
        QTest::newRow("change-master is for the window")
            << QStringList{u"change-master"_s} << key << 2 << ""
            << "only available in the sepal window";
        QTest::newRow("pin is for the window") << QStringList{u"pin"_s, u"set"_s} << key << 2 << ""
                                               << "only available in the sepal window";
        // The expected set leaves out the look-alikes l, I, O, 0 and 1.
        QTest::newRow("generate") << QStringList{u"generate"_s, u"--length"_s, u"30"_s,
                                                 u"--no-symbols"_s}
                                  << key << 0 << "[a-km-zA-HJ-NP-Z2-9]{30}\n"
                                  << "";
        // With no --length the result has the default 20 characters.
        QTest::newRow("generate lower case only")
            << QStringList{u"generate"_s, u"--no-upper"_s, u"--no-digits"_s, u"--no-symbols"_s}
            << key << 0 << "[a-km-z]{20}\n"
            << "";
        // 3 is the first value below the lower limit of 4.
        QTest::newRow("generate too short")
            << QStringList{u"generate"_s, u"--length"_s, u"3"_s} << key << 2 << ""
            << "--length must be a whole number from 4 to 256";
        // Each of the three words may carry two digits, so the pattern allows them after any word.
        QTest::newRow("passphrase")
            << QStringList{u"passphrase"_s, u"--words"_s, u"3"_s} << key << 0
            << "[A-Z][a-z]+(\\d\\d)?-[A-Z][a-z]+(\\d\\d)?-[A-Z][a-z]+(\\d\\d)?\n"
            << "";
        // Escaped because the dots in a version, or a plus sign, would otherwise act as pattern
        // characters.
        QTest::newRow("version") << QStringList{u"--version"_s} << key << 0
                                 << QRegularExpression::escape(u"sepal-cli "_s + programVersion()) +
                                        u"\n"_s
                                 << "";
        // Cli::run() already puts a valid --data-dir in front, so the option appears twice and the
        // empty one must still be refused.
        QTest::newRow("empty data directory")
            << QStringList{u"ls"_s, u"--data-dir"_s, u""_s, pw} << key << 2 << ""
            << "--data-dir needs a directory";
        QTest::newRow("no command") << QStringList{} << key << 2 << ""
                                    << "Usage: sepal-cli";
        // Two password lines, where the other commands read one. The existing vault must survive,
        // which the byte comparison in commands() confirms.
        QTest::newRow("init where a vault is")
            << QStringList{u"init"_s, pw} << lines({master, master}) << 1 << ""
            << "a vault already exists";
        QTest::newRow("add without a title")
            << QStringList{u"add"_s, u"--username"_s, u"x"_s, pw} << key << 2 << ""
            << "add needs --title";
        QTest::newRow("generator options without --generate")
            << QStringList{u"add"_s, u"--title"_s, u"X"_s, u"--length"_s, u"30"_s, pw} << key << 2
            << ""
            << "--length goes with --generate";
        QTest::newRow("edit without a change")
            << QStringList{u"edit"_s, u"GitHub"_s, pw} << key << 2 << ""
            << "edit needs something to change";
        QTest::newRow("edit with a shared title")
            << QStringList{u"edit"_s, u"bank"_s, u"--url"_s, u"x.example"_s, pw} << key << 1 << ""
            << "\"bank\" matches 2 entries";
        // With input from a pipe nobody can be asked, so the deletion needs --yes.
        QTest::newRow("rm without a terminal or --yes")
            << QStringList{u"rm"_s, u"GitHub"_s, pw} << key << 2 << ""
            << "confirm with --yes";
        // --yes confirms a deletion but does not settle which of two entries is meant.
        QTest::newRow("rm with a shared title")
            << QStringList{u"rm"_s, u"Bank"_s, u"--yes"_s, pw} << key << 1 << ""
            << "\"Bank\" matches 2 entries";
        QTest::newRow("fav of no entry") << QStringList{u"fav"_s, u"Nope"_s, pw} << key << 1 << ""
                                         << "no entry is named";
        QTest::newRow("export without --yes")
            << QStringList{u"export"_s, u"out.csv"_s, pw} << key << 2 << ""
            << "every password in plain text";
        // The file does not have to exist: the clash of options gives 2, while a missing file
        // gives 1, as the last row shows.
        QTest::newRow("import --dry-run with --delete-file")
            << QStringList{u"import"_s, u"x.csv"_s, u"--dry-run"_s, u"--delete-file"_s, pw} << key
            << 2 << ""
            << "--dry-run changes nothing";
        QTest::newRow("ls with IDs") << QStringList{u"ls"_s, u"--ids"_s, u"GitHub"_s, pw} << key
                                     << 0 << "[0-9a-f]{16}  GitHub  octo\n"
                                     << "";
        // The option stands before the command name here, where the other rows put options after
        // it.
        QTest::newRow("ls with -q")
            << QStringList{u"-q"_s, u"ls"_s, u"GIT"_s, pw} << key << 0 << "GitHub  octo\n"
            << "";
        // The username after the slash narrows two matches to one, again without regard to case,
        // so this succeeds where the bare title gives an error.
        QTest::newRow("TITLE/USERNAME names one of a shared title")
            << QStringList{u"show"_s, u"bank/BUDI"_s, u"-f"_s, u"url"_s, pw} << key << 0
            << "bank.example\n"
            << "";
        QTest::newRow("TITLE/USERNAME of no entry")
            << QStringList{u"show"_s, u"Bank/nobody"_s, pw} << key << 1 << ""
            << "no entry is named \"Bank/nobody\"";
        QTest::newRow("a shared title suggests TITLE/USERNAME")
            << QStringList{u"show"_s, u"bank"_s, pw} << key << 1 << ""
            << "name one by its ID or as TITLE/USERNAME";
        QTest::newRow("help of a command") << QStringList{u"help"_s, u"add"_s} << key << 0
                                           << "Usage: sepal-cli add (.*\n)*.*--json(.*\n)*"
                                           << "";
        QTest::newRow("--help of a command")
            << QStringList{u"clip"_s, u"--help"_s} << key << 0 << "Usage: sepal-cli clip (.*\n)*"
            << "";
        QTest::newRow("help of no command") << QStringList{u"help"_s, u"frob"_s} << key << 2 << ""
                                            << "unknown command \"frob\"";
        // The value is attached to the short option; the next row gives it as a separate argument.
        QTest::newRow("short length") << QStringList{u"generate"_s, u"-l30"_s, u"--no-symbols"_s}
                                      << key << 0 << "[a-km-zA-HJ-NP-Z2-9]{30}\n"
                                      << "";
        // Symbols are allowed here, so the pattern only asks for six characters that are not
        // blank.
        QTest::newRow("short length apart")
            << QStringList{u"generate"_s, u"-l"_s, u"6"_s} << key << 0 << "\\S{6}\n"
            << "";
        QTest::newRow("unknown short option")
            << QStringList{u"generate"_s, u"-z"_s} << key << 2 << ""
            << "unknown option -z";
        // Lower case without l has 25 letters; taking away the 11 from a to k leaves the 14 from m
        // to z.
        QTest::newRow("generate without excluded characters")
            << QStringList{u"generate"_s,     u"--no-upper"_s, u"--no-digits"_s,
                           u"--no-symbols"_s, u"--exclude"_s,  u"abcdefghijk"_s}
            << key << 0 << "[m-z]{20}\n"
            << "";
        // The list has no l, since the generator does not use it anyway. The remaining 25 letters
        // are all excluded and nothing is left to draw from.
        QTest::newRow("exclude everything")
            << QStringList{u"generate"_s,     u"--no-upper"_s, u"--no-digits"_s,
                           u"--no-symbols"_s, u"--exclude"_s,  u"abcdefghijkmnopqrstuvwxyz"_s}
            << key << 2 << ""
            << "--exclude leaves no character";
        QTest::newRow("passphrase with a separator")
            << QStringList{u"passphrase"_s, u"-w"_s, u"3"_s, u"--separator"_s, u" + "_s} << key << 0
            << "[A-Z][a-z]+(\\d\\d)? \\+ [A-Z][a-z]+(\\d\\d)? \\+ [A-Z][a-z]+(\\d\\d)?\n"
            << "";
        // 20 characters out of the 94 printable ASCII ones make 20 × log2(94), or about 131 bits.
        QTest::newRow("estimate a strong password")
            << QStringList{u"estimate"_s} << QByteArray("Xk7#pQ9!mW2@vR5$tY8&\n") << 0
            << "very strong \\(about 131 bits\\)\n"
            << "";
        // Mixed case, digits and a symbol do not help a well-known password: the estimate is 0
        // bits.
        QTest::newRow("estimate a common password")
            << QStringList{u"estimate"_s, u"--json"_s} << QByteArray("Password123!\n") << 0
            << "\\{\"strength\":\"very weak\",\"bits\":0\\}\n"
            << "";
        // Having no password to judge is a failure with status 1, not an estimate of 0 bits.
        QTest::newRow("estimate of nothing")
            << QStringList{u"estimate"_s} << QByteArray() << 1 << ""
            << "no password on standard input";
        // One header line and five more, one for each entry, as none of the fields holds a line
        // break. The warning goes to standard error, so it does not end up in the exported data.
        QTest::newRow("export to standard output")
            << QStringList{u"export"_s, u"-"_s, u"--yes"_s, pw} << key << 0
            << "title,url,username,password,notes,totp\n(.*\n){5}"
            << "standard output will hold every password";
        // The CSV follows the password on the same input. GitHub counts as present although its
        // address here is shorter than the stored one, so the total is one new and one known
        // login.
        QTest::newRow("import from standard input, counted")
            << QStringList{u"import"_s, u"-"_s, u"--dry-run"_s, pw}
            << key + "name,url,username,password\nGitHub,github.com,octo,gh-Secret-1\nNew,n."
                     "example,a,b\n"
            << 0 << "New logins: +1\nAlready present: +1\nWithout password: +0\n"
            << "";
        // A hyphen and an exclamation mark are not Base32 characters, so the first secret cannot
        // be read. Both logins still count as new, and only the loss of one secret is reported.
        QTest::newRow("import names unreadable two-factor secrets")
            << QStringList{u"import"_s, u"-"_s, u"--dry-run"_s, pw}
            << key + "name,password,login_totp\nNew,b,not-base32!\nOther,c,JBSWY3DP\n"
            << 0
            << "New logins: +2\nAlready present: +0\nWithout password: +0\n"
               "Unreadable 2FA: +1 \\(those logins come without it\\)\n"
            << "";
        // The header has no password column, so the text is not taken for an export.
        QTest::newRow("import from standard input that is no export")
            << QStringList{u"import"_s, u"-"_s, pw} << key + "title,notes\nx,y\n"
            << 1 << ""
            << "standard input is not a password export";
        QTest::newRow("standard input is no file to delete")
            << QStringList{u"import"_s, u"-"_s, u"--delete-file"_s, pw} << key << 2 << ""
            << "standard input is none";
        // The object breaks off after the colon, so parsing fails before there is an entry to look
        // at.
        QTest::newRow("add --json of no JSON")
            << QStringList{u"add"_s, u"--json"_s, pw} << key + "{\"title\": " << 1 << ""
            << "standard input is not JSON";
        // Entries are counted from 1. The first one is valid but must not be saved either, which
        // the unchanged vault file confirms.
        QTest::newRow("add --json of an entry without a title")
            << QStringList{u"add"_s, u"--json"_s, pw} << key + "[{\"title\":\"A\"},{\"url\":\"x\"}]"
            << 1 << ""
            << "entry 2 of standard input: no \"title\"; nothing was added";
        QTest::newRow("add --json with other options")
            << QStringList{u"add"_s, u"--json"_s, u"--title"_s, u"X"_s, pw} << key << 2 << ""
            << "add does not take --title";
#ifndef Q_OS_WIN
        // Windows has its clipboard without a display server.
        QTest::newRow("clip without a display")
            << QStringList{u"clip"_s, u"GitHub"_s, pw} << key << 1 << ""
            << "no display to copy to";
#endif
        // show accepts notes as a field but clip does not. Status 2 instead of 1 means that the
        // field is refused before the lack of a display matters.
        QTest::newRow("clip of an unknown field")
            << QStringList{u"clip"_s, u"GitHub"_s, u"--field"_s, u"notes"_s, pw} << key << 2 << ""
            << "--field must be one of: password, username";
        // The lines after the password are the shell's commands. A refused one sets the exit
        // status of the whole run.
        QTest::newRow("shell refuses options of its own inside")
            << QStringList{u"shell"_s, pw} << key + "ls --data-dir /nowhere\n"
            << 2 << ""
            << "--data-dir is given to the shell itself";
        // An import from "-" would read the same input that the remaining commands come from, so
        // it is refused inside the shell.
        QTest::newRow("shell keeps its input for commands")
            << QStringList{u"shell"_s, pw} << key + "import -\nname,url,username,password\n"
            << 2 << ""
            << "standard input holds the shell's commands";
        // The ls line after the wrong password must not run; commands() requires empty standard
        // output for a failing row.
        QTest::newRow("shell with a wrong master password")
            << QStringList{u"shell"_s, pw} << lines({u"nope"_s, u"ls"_s}) << 3 << ""
            << "wrong master password";
        QTest::newRow("shell refuses a quote left open")
            << QStringList{u"shell"_s, pw} << key + "show \"GitHub\n"
            << 2 << ""
            << "a quote is left open";
        QTest::newRow("import of a missing file")
            << QStringList{u"import"_s, u"missing.csv"_s, pw} << key << 1 << ""
            << "missing.csv is not a file";
    }

    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, outPattern);
        QFETCH(QString, errPart);

        // A new Cli for each row gives the program a fresh home directory, while the data
        // directory stays the shared one.
        const CliResult result = Cli(_dir.path()).run(arguments, input);
        // Checked first and with standard error as the message, so a failing row shows why the
        // program stopped.
        QVERIFY2(result.exitCode == exitCode, result.err.constData());
        // Standard output may hold a password: matched without printing it.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(outPattern));
        // The pattern is anchored at both ends, so extra output fails the row, and an empty
        // pattern demands no output at all.
        QVERIFY(whole.match(QString::fromUtf8(result.out)).hasMatch());
        // An empty errPart is contained in anything, so such rows leave standard error unchecked.
        QVERIFY2(result.err.contains(errPart.toUtf8()), result.err.constData());
        // A failing command must not leave half a result for a script to pick up.
        if (exitCode != 0)
            QVERIFY(result.out.isEmpty());
        // Comparing bytes also catches a save that writes the same entries in another form.
        QCOMPARE(fileBytes(_dir.file(u"vault.tesk"_s)), _vaultBefore);
        // A temporary file left behind would mean that a save was begun.
        QVERIFY(!QFile::exists(_dir.file(u"vault.tesk.tmp"_s)));
    }

    // The help names every command, the options and the JSON forms.
    void helpDocumentsTheCommands() {
        // Run without --data-dir, as the help has to work before there is a vault.
        const CliResult result = Cli(_dir.path()).runRaw({u"--help"_s});
        QCOMPARE(result.exitCode, 0);
        const QString text = QString::fromUtf8(result.out);
        // Only the presence of each word is checked, not its place. A missing one is named in the
        // failure message.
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

// The program runs as a child process and the set-up needs only an event loop, so no GUI
// application is created.
QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
