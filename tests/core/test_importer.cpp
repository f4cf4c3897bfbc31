/*
 * Checks how CSV text becomes rows and how those rows become an import preview. Cases mostly come
 * in pairs: a slot ending in _data declares typed columns and fills rows, then the slot of the
 * same name runs once per row and fetches the columns by name, so both must agree on names and
 * types. Parsing is tested on its own first. The preview cases then pass text, a list of existing
 * entries and a fixed time to previewImport, and look at the new entries, the counts of skipped
 * rows, the errors thrown and the two-factor secrets.
 */
#include "core/importer.h"

#include <QSet>
#include <QTest>

using namespace sepal;
using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

namespace {

// A fixed time lets the preview test compare timestamps for equality. It differs from the vault
// entry's time of 0, so an import that took over a vault time would be noticed.
const DateTime importTime = DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);

// The vault the previews are compared against.
QList<Entry> vault() {
    // The www prefix, the path and the capital in the username are there for the duplicate cases:
    // "example.com/other" with " ALICE " must still match this entry, while "secret 1" must not
    // match "Secret 1".
    return {Entry::create({.title = u"Mail"_s,
                           .username = u"Alice"_s,
                           .password = u"Secret 1"_s,
                           .url = u"https://www.example.com/login"_s},
                          DateTime::fromUsecsSinceEpoch(0))};
}

// The visible fields of an imported entry; passwords are compared apart.
QString shown(const Entry &e) {
    // The bars keep empty fields visible: "Site||u|" means title Site, no address, username u and
    // no notes.
    return e.title + u'|' + e.url + u'|' + e.username + u'|' + e.notes;
}

} // namespace

class TestImporter : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        const auto row = [](const char *name, const QString &text, const Rows &rows) {
            // Values are streamed in the order of the addColumn calls; another order would put
            // them in the wrong columns.
            QTest::newRow(name) << text << rows;
        };
        row("empty text", u""_s, {});
        // A blank line yields no row, so three line ends in a text without fields give an empty
        // list, the same as empty text.
        row("only line ends", u"\r\n\n\r"_s, {});
        row("last row without line end", u"a,b\nc,d"_s, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}});
        // Only a mark at the very start of the text is dropped. The one that opens the second line
        // is data and stays in its field.
        row("byte-order mark dropped once", u"\uFEFFname,url\n\uFEFFx"_s,
            {{u"name"_s, u"url"_s}, {u"\uFEFFx"_s}});
        row("blanks kept", u" a , b \n"_s, {{u" a "_s, u" b "_s}});
        // Inside quotes a comma and a line end are plain text and a doubled quote stands for one
        // quote, so the first field is x,"y" followed by CRLF and z. The CRLF after the 2 lies
        // outside quotes and ends the row.
        row("quoted comma, doubled quote, CRLF kept", u"\"x,\"\"y\"\"\r\nz\",2\r\n"_s,
            {{u"x,\"y\"\r\nz"_s, u"2"_s}});
        row("LF and lone CR kept inside quotes", u"\"a\nb\rc\""_s, {{u"a\nb\rc"_s}});
        // A quote need not stand at the start of a field: it only switches quoting on or off. In
        // ab"c,d"e the comma is protected and the parts join to abc,de.
        row("quote opens mid-field", u"ab\"c,d\"e,f"_s, {{u"abc,de"_s, u"f"_s}});
        row("text after closing quote continues", u"\"ab\"cd"_s, {{u"abcd"_s}});
        row("quote at the very end closes", u"a,\"b\""_s, {{u"a"_s, u"b"_s}});
        // Outside quotes the first quote opens and the second closes at once, adding nothing. Only
        // inside quotes does a pair become a literal quote.
        row("doubled quote outside quotes is an empty quoted part", u"a\"\"b"_s, {{u"ab"_s}});
        row("CR line ends", u"a\rb\rc"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
        row("mixed line ends", u"a\r\nb\nc\r"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
        row("CR CR is a blank line", u"a\r\rb"_s, {{u"a"_s}, {u"b"_s}});
        row("LF CR is two line ends", u"a\n\rb"_s, {{u"a"_s}, {u"b"_s}});
        row("blank lines", u"a\n\n\nb\n\n"_s, {{u"a"_s}, {u"b"_s}});
        // A line whose single field is empty counts as blank even when the field was quoted. The
        // lone comma below is kept, because it makes two empty fields.
        row("line of an empty quoted field", u"a\n\"\"\nb"_s, {{u"a"_s}, {u"b"_s}});
        row("trailing comma", u"a,b,\nc"_s, {{u"a"_s, u"b"_s, u""_s}, {u"c"_s}});
        row("trailing comma at end of text", u"a,"_s, {{u"a"_s, u""_s}});
        row("lone comma", u","_s, {{u""_s, u""_s}});
        row("unclosed quote takes the rest", u"a,\"b\r\nc,d\n"_s, {{u"a"_s, u"b\r\nc,d\n"_s}});
        // The quote opens a field that holds nothing when the text ends. That leaves one empty
        // field, which is dropped like a blank line.
        row("lone quote", u"\""_s, {});
        row("ragged rows", u"a,b,c\nd\n"_s, {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}});
        // Plain stretches of 17 and 19 characters must come through whole. In the second row the
        // quoted part IJ,KLMNOPQRSTU has to join the plain text on both sides of it.
        row("long plain runs",
            u"abcdefghijklmnopq,rstuvwxyz0123456789\r\nABCDEFGH\"IJ,KLMNOPQRSTU\"V"_s,
            {{u"abcdefghijklmnopq"_s, u"rstuvwxyz0123456789"_s}, {u"ABCDEFGHIJ,KLMNOPQRSTUV"_s}});
        // Each of these characters takes two UTF-16 units in a QString, and both units must end up
        // together in the field.
        row("outside the basic plane", u"😀,\"𝄞\"\n"_s, {{u"😀"_s, u"𝄞"_s}});
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        // The whole list is compared, so a missing or extra row or field fails as well as a wrong
        // text.
        QCOMPARE(parseCsv(text).toList(), rows);
    }

    // In each row below, the data lines add up to the entries plus the duplicates plus the lines
    // without a password. For "second equal row of the file" that is two lines: one entry and one
    // duplicate.
    void preview_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("withoutPassword");
        const auto row = [](const char *name, const QString &text, const QStringList &entries,
                            const QStringList &passwords, int duplicates, int withoutPassword) {
            QTest::newRow(name) << text << entries << passwords << duplicates << withoutPassword;
        };
        // If the mark stayed on the first header, "name" would not be recognised and the title
        // would fall back to bank.example instead of Bank.
        row("browser export with byte-order mark",
            u"\uFEFFname,url,username,password\nBank,https://bank.example/,bob,pw1\n"_s,
            {u"Bank|https://bank.example/|bob|"_s}, {u"pw1"_s}, 0, 0);
        row("password manager column names",
            u"login_name,login_uri,login_username,login_password,extra\nA,a.example,ann,pw,x\n"_s,
            {u"A|a.example|ann|x"_s}, {u"pw"_s}, 0, 0);
        row("headers trimmed and lower-cased", u" Password ,  NAME ,User\nsecret,Site,u\n"_s,
            {u"Site||u|"_s}, {u"secret"_s}, 0, 0);
        // The choice follows a fixed preference among the names, not the column order: title
        // stands first here, yet N is taken.
        row("name preferred over title wherever it stands", u"title,password,name\nT,pw,N\n"_s,
            {u"N|||"_s}, {u"pw"_s}, 0, 0);
        row("title when there is no name", u"title,password\nT,pw\n"_s, {u"T|||"_s}, {u"pw"_s}, 0,
            0);
        row("leftmost of two equal columns", u"password,Password\nfirst,second\n"_s,
            {u"Tanpa nama|||"_s}, {u"first"_s}, 0, 0);
        row("password preferred over login_password", u"login_password,password\nlp,p\n"_s,
            {u"Tanpa nama|||"_s}, {u"p"_s}, 0, 0);
        // In each group the preferred column stands last: url after website and login_uri,
        // username after user and login_username, note after comment. Taking the leftmost match
        // would give w, us and c.
        row("url, username and notes preferences",
            u"website,comment,user,login_uri,note,url,password,login_username,username\n"
            u"w,c,us,lu,n,https://u.example,pw,lun,un\n"_s,
            {u"u.example|https://u.example|un|n"_s}, {u"pw"_s}, 0, 0);
        // Blanks around a password can be part of the secret, so trimming it as the other fields
        // are trimmed would store one that no longer works.
        row("fields trimmed, password kept with its blanks",
            u"name,url,username,password,notes\n  T  , x.example , u ,  pw  , n \n"_s,
            {u"T|x.example|u|n"_s}, {u"  pw  "_s}, 0, 0);
        row("a blank password is a password", u"name,password\nA, \n"_s, {u"A|||"_s}, {u" "_s}, 0,
            0);
        // Row A has an empty password field and row B ends before that column. Both count as
        // lacking a password, and neither gives an entry.
        row("empty and missing passwords", u"name,url,password\nA,,\nB\n"_s, {}, {}, 0, 2);
        row("short rows read missing fields as empty", u"password,name,url\npw\n"_s,
            {u"Tanpa nama|||"_s}, {u"pw"_s}, 0, 0);
        row("title falls back to the domain as written",
            u"name,url,username,password\n,HTTPS://WWW.Example.COM/path,u,pw\n"_s,
            {u"WWW.Example.COM|HTTPS://WWW.Example.COM/path|u|"_s}, {u"pw"_s}, 0, 0);
        row("title falls back to the username", u"url,username,password\n,u,pw\n"_s, {u"u||u|"_s},
            {u"pw"_s}, 0, 0);
        row("title falls back to Tanpa nama", u"name,password\n  ,pw\n"_s, {u"Tanpa nama|||"_s},
            {u"pw"_s}, 0, 0);
        row("duplicate of the vault despite scheme, www, path and case",
            u"url,username,password\nexample.com/other, ALICE ,Secret 1\n"_s, {}, {}, 1, 0);
        row("password differing in case is new",
            u"url,username,password\nexample.com,alice,secret 1\n"_s,
            {u"example.com|example.com|alice|"_s}, {u"secret 1"_s}, 0, 0);
        row("other site is new", u"url,username,password\nexample.org,alice,Secret 1\n"_s,
            {u"example.org|example.org|alice|"_s}, {u"Secret 1"_s}, 0, 0);
        // Rows are also compared with those accepted earlier from the same text. The site, the
        // username without regard to case, and the password match, so the differing titles A and B
        // do not matter and the first row wins.
        row("second equal row of the file",
            u"name,url,username,password\nA,s.example,u,pw\nB,https://s.example/x,U,pw\n"_s,
            {u"A|s.example|u|"_s}, {u"pw"_s}, 1, 0);
        row("header alone", u"name,password\r\n"_s, {}, {}, 0, 0);
        row("other columns ignored", u"password,favorite,folder\npw,true,Work\n"_s,
            {u"Tanpa nama|||"_s}, {u"pw"_s}, 0, 0);
    }

    void preview() {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, passwords);
        QFETCH(int, duplicates);
        QFETCH(int, withoutPassword);
        const ImportPreview result = previewImport(text, vault(), importTime);
        QStringList shownEntries;
        QStringList importedPasswords;
        for (const Entry &e : result.entries) {
            shownEntries += shown(e);
            importedPasswords += e.password;
            // An imported entry must look newly made: its own id, all three times equal to the
            // import time, and no favourite mark, history or breach count carried along.
            QCOMPARE(e.id.size(), 16);
            QVERIFY(!e.favorite);
            QCOMPARE(e.createdAt, importTime);
            QCOMPARE(e.updatedAt, importTime);
            QCOMPARE(e.passwordChangedAt, importTime);
            QVERIFY(e.history.isEmpty());
            QVERIFY(!e.breachCount.has_value());
        }
        QCOMPARE(shownEntries, entries);
        // QVERIFY reports just the expression when it fails, where QCOMPARE would print the values
        // too.
        QVERIFY(importedPasswords == passwords);
        QCOMPARE(result.duplicates, duplicates);
        QCOMPARE(result.withoutPassword, withoutPassword);
    }

    void newEntriesHaveDistinctIds() {
        // The three rows differ only in their passwords, which keeps them from being duplicates.
        // They share one import time, so ids drawn from the time alone would collide and shrink
        // the set below.
        const ImportPreview result = previewImport(u"password\na\nb\nc\n"_s, {}, importTime);
        QCOMPARE(result.entries.size(), 3);
        QSet<QString> ids;
        for (const Entry &e : result.entries)
            ids.insert(e.id);
        QCOMPARE(ids.size(), 3);
    }

    void formatErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << u""_s << u"Empty file"_s;
        QTest::newRow("only blank lines") << u"\uFEFF\r\n\n"_s << u"Empty file"_s;
        QTest::newRow("no password column")
            << u"name,url\nA,a.example\n"_s << u"No password column"_s;
        // JSON text still parses as CSV, giving one row with one field. It is therefore refused
        // for its missing password column, not as an empty file.
        QTest::newRow("not a CSV export") << u"{\"entries\": []}"_s << u"No password column"_s;
    }

    void formatErrors() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            previewImport(text, vault(), importTime);
            // QFAIL records the failure and returns, so this line is reached only when
            // previewImport threw nothing.
            QFAIL("no error");
        } catch (const FormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Header lines as the peers publish them, each with its two-factor column and the form of
    // secret it writes there.
    void totpColumnOfEachPeer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("totp");
        const QString uri = u"otpauth://totp/GitHub:octo?secret=JBFHX9CSUMMI2IFV&issuer=GitHub"_s;
        // A bare secret is wrapped into a URI with the entry's title as its label. The username
        // octo does not appear in it, while a full URI from the file is kept unchanged.
        const QString fromBare = u"otpauth://totp/GitHub?secret=JBFHX9CSUMMI2IFV"_s;
        QTest::newRow("Bitwarden")
            << u"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
               "login_password,login_totp\n"
               ",,login,GitHub,,,0,https://github.com,octo,Gh-Pass-1,JBFHX9CSUMMI2IFV\n"_s
            << fromBare;
        QTest::newRow("Safari") << u"Title,URL,Username,Password,Notes,OTPAuth\n"
                                   "GitHub,https://github.com/,octo,Gh-Pass-1,,"_s +
                                       uri + u"\n"_s
                                << uri;
        QTest::newRow("1Password") << u"Title,Url,Username,Password,OTPAuth,Favorite,Archived,"
                                      "Tags,Notes\nGitHub,https://github.com,octo,Gh-Pass-1,"_s +
                                          uri + u",false,false,,\n"_s
                                   << uri;
        // The secret comes in lower case and in groups of four. It must be joined and upper-cased
        // to give the same URI as the plain form.
        QTest::newRow("LastPass") << u"url,username,password,totp,extra,name,grouping,fav\n"
                                     "https://github.com,octo,Gh-Pass-1,jbsw y3dp ehpk 3pxp,,"
                                     "GitHub,,0\n"_s
                                  << fromBare;
        QTest::newRow("Proton Pass")
            << u"type,name,url,email,username,password,note,totp,createTime,modifyTime,vault\n"
               "login,GitHub,https://github.com,,octo,Gh-Pass-1,,"_s +
                   uri + u",1700000000,1700000000,Pribadi\n"_s
            << uri;
        QTest::newRow("KeePassXC")
            << u"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\","
               "\"Icon\",\"Last Modified\",\"Created\"\n\"Root\",\"GitHub\",\"octo\","
               "\"Gh-Pass-1\",\"https://github.com\",\"\",\""_s +
                   uri + u"\",\"0\",\"2024-01-01T00:00:00Z\",\"2024-01-01T00:00:00Z\"\n"_s
            << uri;
        QTest::newRow("plain otp column")
            << u" OTP ,name,password\nJBFHX9CSUMMI2IFV,GitHub,Gh-Pass-1\n"_s << fromBare;
    }
    void totpColumnOfEachPeer() {
        QFETCH(QString, text);
        QFETCH(QString, totp);
        const ImportPreview preview = previewImport(text, {}, importTime);
        // A failed QCOMPARE leaves the function, so the indexing below is reached only when there
        // is an entry.
        QCOMPARE(preview.entries.size(), 1);
        QCOMPARE(preview.entries[0].title, u"GitHub"_s);
        QCOMPARE(preview.entries[0].totp, totp);
        QCOMPARE(preview.unreadableTotp, 0);
    }

    // A secret that cannot be read stays out; its login still comes, and the preview says so.
    void unreadableTotpIsCountedAndLeftOut() {
        // A's text is no valid secret and C's URI has no secret parameter, which makes two
        // unreadable ones. B's empty field is not counted, and D is skipped for its missing
        // password.
        const ImportPreview preview = previewImport(
            u"name,password,totp\nA,pw-a,not a secret!\nB,pw-b,\nC,pw-c,otpauth://totp/C?digits=6\n"
            "D,,JBSWY3DP\n"_s,
            {}, importTime);
        QCOMPARE(preview.entries.size(), 3);
        for (const Entry &entry : preview.entries)
            QCOMPARE(entry.totp, QString());
        QCOMPARE(preview.unreadableTotp, 2);
        QCOMPARE(preview.withoutPassword, 1);
    }
};

QTEST_GUILESS_MAIN(TestImporter)
#include "test_importer.moc"
