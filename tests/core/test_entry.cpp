/*
 * Checks how entries and settings are written to JSON and read back, how edits treat passwords and
 * their history, and how lists are kept in order, together with the date texts that entries hold.
 * Entries start from sample, have a few fields changed and are compared with a fixed text, with
 * the record read back, or with a list built the plain way by appending and sorting. writeJson and
 * parse form the way out and back. The local times depend on the zone that initTestCase sets
 * before the other slots run.
 */
#include "core/entry_json.h"
#include "core/vault_payload.h"
#include "core/zone_offsets.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace sepal;
using namespace Qt::Literals::StringLiterals;

namespace {

// A text without a zone is read as local time, so initTestCase must have set the zone before. The
// result is used unchecked: the text must be readable.
DateTime at(const char *text) {
    return *DateTime::fromText(QString::fromLatin1(text));
}

// The record's type selects the overload of entry_json::write, so entries and settings share this
// helper. The writer fills text, and take then hands the bytes out.
QByteArray writeJson(const auto &record) {
    SecretText text;
    JsonWriter writer(text);
    entry_json::write(writer, record);
    return text.take();
}

// Parse errors are not looked at here. The document owns the values in it, so it has to live as
// long as a reader works on them.
rapidjson::Document parse(const QByteArray &json) {
    rapidjson::Document document;
    document.Parse(json.constData(), json.size());
    return document;
}

// The three times are equal and a breach count is set, so that after an edit it shows which times
// moved and whether the count was dropped. Notes, favorite, history and totp keep their defaults.
Entry sample() {
    Entry entry;
    entry.id = QStringLiteral("00112233445566ff");
    entry.title = QStringLiteral("Bank");
    entry.username = QStringLiteral("ana");
    entry.password = QStringLiteral("first");
    entry.url = QStringLiteral("https://bank.example/login");
    entry.createdAt = entry.updatedAt = entry.passwordChangedAt = at("2024-01-02T03:04:05.006");
    entry.breachCount = 3;
    return entry;
}

} // namespace

class TestEntry : public QObject {
    Q_OBJECT
#ifdef Q_OS_WIN
    const QTimeZone berlin = QTimeZone("Europe/Berlin");
#endif
private slots:
    void initTestCase() {
        // A zone with daylight saving time, so local times cross offset changes.
#ifdef Q_OS_WIN
        // Windows has one zone for the whole system, which no variable changes for one process.
        QVERIFY(berlin.isValid());
        ZoneOffsets::useLocal(berlin);
#else
        // No reload of the offsets follows, so this has to happen before the first conversion of a
        // local time. QTest runs initTestCase ahead of all other slots.
        qputenv("TZ", "Europe/Berlin");
        tzset();
#endif
    }

    void localTimeAgreesWithTheSystemAcrossOffsetChanges() {
        // Every 7 minutes through 2024, which holds both of the zone's changes.
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        for (qint64 minute = 0; minute < 366 * 24 * 60; minute += 7) {
            // The extra 13.25 seconds show that seconds and milliseconds pass through the change
            // of offset untouched.
            const QDateTime instant = start.addSecs(minute * 60 + 13).addMSecs(250);
#ifdef Q_OS_WIN
            // The zone is named, since toLocalTime would follow the system's zone and not the one
            // given to the conversions.
            const QDateTime system = instant.toTimeZone(berlin);
#else
            const QDateTime system = instant.toLocalTime();
#endif
            const QString expected = system.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            const DateTime value = DateTime::fromQDateTime(instant);
            QCOMPARE(value.toText(), expected);
            const auto back = DateTime::fromText(expected);
            QVERIFY(back);
            // The repeated hour of autumn is ambiguous; there both readings give the same text.
            QCOMPARE(back->toText(), expected);
        }
    }

    // The fraction is written with three digits, or with six when there are microseconds beyond
    // the milliseconds: .010203 stays whole, while .500000 becomes .500. A date alone means
    // midnight local time.
    void dateTimeText_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("milliseconds") << "2024-05-06T07:08:09.010"
                                      << "2024-05-06T07:08:09.010";
        QTest::newRow("microseconds kept") << "2024-05-06T07:08:09.010203"
                                           << "2024-05-06T07:08:09.010203";
        QTest::newRow("no fraction") << "2024-05-06T07:08:09"
                                     << "2024-05-06T07:08:09.000";
        QTest::newRow("date only") << "2024-05-06"
                                   << "2024-05-06T00:00:00.000";
        QTest::newRow("trailing zero micros") << "2024-05-06T07:08:09.500000"
                                              << "2024-05-06T07:08:09.500";
    }
    void dateTimeText() {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const auto value = DateTime::fromText(input);
        QVERIFY(value);
        QCOMPARE(value->toText(), written);
    }

    void dateTimeWithZoneIsThatInstant() {
        const auto utc = DateTime::fromText(QStringLiteral("2024-05-06T07:08:09.123456Z"));
        const auto offset = DateTime::fromText(QStringLiteral("2024-05-06T09:08:09.123456+02:00"));
        QVERIFY(utc && offset);
        QCOMPARE(utc->usecsSinceEpoch(), offset->usecsSinceEpoch());
        const QDateTime expected(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
        // QDateTime counts in milliseconds, so .123456 is put together from 123 ms and another 456
        // microseconds. The second text is the same instant, as 09:08:09 at +02:00 is 07:08:09
        // UTC.
        QCOMPARE(utc->usecsSinceEpoch(), expected.toMSecsSinceEpoch() * 1000 + 456);
    }

    void unreadableDateTimes_data() {
        QTest::addColumn<QString>("input");
        // Month 13, 30 February and hour 25 have the right form and fail by their range. The last
        // three start with a readable date and fail by what follows: a point without digits, a
        // stray letter, and an offset with a single digit.
        for (const char *text :
             {"", "yesterday", "2024-13-01", "2024-02-30T00:00:00", "2024-05-06T25:00:00",
              "2024-05-06T07:08:09.", "2024-05-06X", "2024-05-06T07:08:09+2"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void unreadableDateTimes() {
        QFETCH(QString, input);
        QVERIFY(!DateTime::fromText(input));
    }

    // Compared byte for byte, which fixes the order of the keys, the absence of spaces, and that
    // fields at their defaults, such as notes and favorite, are written too. Any new key that is
    // written unconditionally breaks this comparison.
    void entryJsonHasEveryKeyInOrder() {
        Entry entry = sample();
        entry.history = {{QStringLiteral("old"), at("2023-01-01T00:00:00.000")}};
        QCOMPARE(
            writeJson(entry),
            QByteArray(R"({"id":"00112233445566ff","title":"Bank","username":"ana",)"
                       R"("password":"first","url":"https://bank.example/login","notes":"",)"
                       R"("favorite":false,"createdAt":"2024-01-02T03:04:05.006",)"
                       R"("updatedAt":"2024-01-02T03:04:05.006",)"
                       R"("passwordChangedAt":"2024-01-02T03:04:05.006",)"
                       R"("history":[{"password":"old","changedAt":"2023-01-01T00:00:00.000"}],)"
                       R"("breachCount":3})"));
    }

    // A two-factor secret is written last and only when there is one, so that a vault without any
    // keeps the form above byte for byte.
    void totpIsWrittenLastOnlyWhenSet() {
        Entry entry = sample();
        entry.totp = QStringLiteral("otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
        const QByteArray written = writeJson(entry);
        // The closing brace is part of the ending, so no key can follow totp.
        QVERIFY(written.endsWith(
            "\"breachCount\":3,\"totp\":\"otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV\"}"));
        QVERIFY(entry_json::readEntry(parse(written)) == entry);
        // Without a secret the key must be missing altogether; a null or an empty text would
        // already change the bytes of such a vault.
        entry.totp.clear();
        QVERIFY(!writeJson(entry).contains("totp"));
    }

    // Texts reach the JSON as their UTF-8, short and long ones alike, a lone surrogate as U+FFFD.
    void textsAreWrittenAsTheirUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QStringLiteral("plain");
        QTest::newRow("non-ASCII") << QStringLiteral("Ünïcødé 🔑 日本");
        QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD83D) + u'b';
        // A key sign is two code units and four bytes, ü is one unit and two bytes, so 200 repeats
        // turn 600 units into 1200 bytes. The buffer has to be sized for the UTF-8 and not for the
        // length of the QString.
        QTest::newRow("long") << QStringLiteral("🔑ü").repeated(200);
        // A high surrogate as the very last unit: looking for its partner must not read past the
        // end. The 301 units become 600 + 3 = 603 bytes.
        QTest::newRow("long, lone surrogate at the end")
            << QStringLiteral("ü").repeated(300) + QChar(0xD83D);
    }
    void textsAreWrittenAsTheirUtf8() {
        QFETCH(QString, text);
        Entry entry = sample();
        entry.notes = text;
        // Both quotes are part of the search, so extra or lost bytes at either end of the value
        // are noticed. The expected text is not escaped, so no row may hold a quote, a backslash
        // or a control character.
        QVERIFY(writeJson(entry).contains(R"("notes":")" + text.toUtf8() + R"(")"));
    }

    void entryJsonRoundTrips() {
        Entry entry = sample();
        // A line break and quotes have to be escaped in JSON and come back as they were; the other
        // round trips here hold neither.
        entry.notes = QStringLiteral("line\nnext \"quoted\" 🔑");
        // One microsecond, so the time in the history needs the six-digit form to come back equal.
        entry.history = {{QStringLiteral("old"), at("2023-01-01T00:00:00.000001")}};
        const auto document = parse(writeJson(entry));
        QVERIFY(entry_json::readEntry(document) == entry);
    }

    // A null title or totp reads like a missing one and an unknown key is passed over. Writing the
    // entry again fills in the keys that were missing, apart from totp, which stays out while it
    // is empty.
    void minimalEntryReadsWithDefaultsAndWritesAllKeys() {
        const auto document = parse(R"({"id":"a","createdAt":"2024-01-01T00:00:00.000",)"
                                    R"("updatedAt":"2024-01-01T00:00:00.000",)"
                                    R"("passwordChangedAt":"2024-01-01T00:00:00.000",)"
                                    R"("title":null,"totp":null,"extra":[1,2]})");
        const Entry entry = entry_json::readEntry(document);
        QVERIFY(!entry.favorite);
        QVERIFY(entry.history.isEmpty());
        QVERIFY(!entry.breachCount);
        QCOMPARE(entry.title, QString());
        QCOMPARE(entry.totp, QString());
        const QByteArray written = writeJson(entry);
        QVERIFY(written.contains(R"("favorite":false)"));
        QVERIFY(written.contains(R"("history":[])"));
        // breachCount ends the object as null: unlike totp, an unset count keeps its key.
        QVERIFY(written.endsWith(R"("breachCount":null})"));
    }

    void malformedEntriesAreRefused_data() {
        QTest::addColumn<QByteArray>("json");
        // Joined into the rows so that each fails for the fault it is named after and not for a
        // missing time. The rows about times are written out in full.
        const QByteArray times = R"("createdAt":"2024-01-01","updatedAt":"2024-01-01",)"
                                 R"("passwordChangedAt":"2024-01-01")";
        QTest::newRow("no id") << "{" + times + "}";
        QTest::newRow("numeric id") << R"({"id":5,)" + times + "}";
        QTest::newRow("title number") << R"({"id":"a","title":1,)" + times + "}";
        QTest::newRow("favorite text") << R"({"id":"a","favorite":"yes",)" + times + "}";
        QTest::newRow("missing time") << QByteArray(R"({"id":"a"})");
        QTest::newRow("bad time") << QByteArray(R"({"id":"a","createdAt":"soon",)"
                                                R"("updatedAt":"2024-01-01",)"
                                                R"("passwordChangedAt":"2024-01-01"})");
        QTest::newRow("history not array") << R"({"id":"a","history":{},)" + times + "}";
        QTest::newRow("history item") << R"({"id":"a","history":[{"password":1}],)" + times + "}";
        QTest::newRow("totp number") << R"({"id":"a","totp":7,)" + times + "}";
        // A number, but not a whole one: it must be refused and not cut down to 2.
        QTest::newRow("breach double") << R"({"id":"a","breachCount":2.5,)" + times + "}";
        QTest::newRow("not object") << QByteArray("[]");
    }
    void malformedEntriesAreRefused() {
        QFETCH(QByteArray, json);
        const auto document = parse(json);
        QVERIFY_THROWS_EXCEPTION(FormatError, entry_json::readEntry(document));
    }

    // The content is read in place; one cut short inside a character must not make the reader
    // run past its end.
    void payloadCutInsideACharacterIsRefused_data() {
        // The lead byte tells how long a character is: C3 announces two bytes, E2 three, F0 and F4
        // four. Each row stops before that count is reached, so a reader that steps ahead by the
        // announced length would pass the end.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("2-byte lead") << QByteArray("{\"entries\":[],\"x\":\"\xc3");
        QTest::newRow("3-byte, 1 of 3") << QByteArray("{\"7n\xe2");
        QTest::newRow("3-byte, 2 of 3") << QByteArray("{\"7n\xe2\x82");
        QTest::newRow("4-byte, 1 of 4") << QByteArray("{\"7n\xf4");
        QTest::newRow("4-byte, 3 of 4") << QByteArray("{\"7n\xf0\x9f\x98");
    }

    void payloadCutInsideACharacterIsRefused() {
        QFETCH(QByteArray, text);
        // The message is checked along with the type, because these texts are also incomplete
        // JSON: a FormatError from the JSON parser would look the same to a check of the type
        // alone.
        try {
            readPayload(text);
            QFAIL("a cut payload was read");
        } catch (const FormatError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The vault's content is not valid UTF-8"));
        }
    }

    void editKeepsPasswordStateWhenPasswordUnchanged() {
        const Entry entry = sample();
        const DateTime later = at("2024-02-01T00:00:00.000");
        // The password is given but equal to the present one, and just a different password counts
        // as a change. Its time, the history and the breach count therefore stay, while updatedAt
        // moves.
        const Entry renamed = entry.edit(
            {.favorite = true, .title = QStringLiteral("Bank 2"), .password = entry.password},
            later);
        QCOMPARE(renamed.title, QStringLiteral("Bank 2"));
        QVERIFY(renamed.favorite);
        QCOMPARE(renamed.updatedAt, later);
        QCOMPARE(renamed.passwordChangedAt, entry.passwordChangedAt);
        QVERIFY(renamed.history.isEmpty());
        QCOMPARE(renamed.breachCount, entry.breachCount);
        QCOMPARE(renamed.id, entry.id);
        QCOMPARE(renamed.createdAt, entry.createdAt);
    }

    void editLeavingFavoriteOutKeepsIt() {
        Entry entry = sample();
        entry.favorite = true;
        const Entry renamed =
            entry.edit({.title = QStringLiteral("Bank 2")}, at("2024-02-01T00:00:00.000"));
        QVERIFY(renamed.favorite);
        // A false that is given differs from a field left out: it clears the mark that the edit
        // above kept.
        QVERIFY(!renamed.edit({.favorite = false}, renamed.updatedAt).favorite);
    }

    // The editor builds one set of fields: a new entry is made of them, an edit sets every one.
    void editWithAllOfTheFieldsSetsWhatCreateSets() {
        // All the fields are set to values other than the sample's, so one that allOf or create
        // left out would show in the comparison.
        const EntryFields fields{.favorite = true,
                                 .title = QStringLiteral("Kantor"),
                                 .username = QStringLiteral("dewi"),
                                 .password = QStringLiteral("Baru-99"),
                                 .url = QStringLiteral("https://kantor.example"),
                                 .notes = QStringLiteral("lantai 3"),
                                 .totp = QStringLiteral("otpauth://totp/Kantor?secret=JBSWY3DP")};
        const DateTime now = at("2024-02-01T00:00:00.000");
        const Entry created = Entry::create(fields, now);
        Entry edited = sample().edit(EntryChanges::allOf(fields), now);
        // Identity, creation and history stay the edited entry's own.
        edited.id = created.id;
        edited.createdAt = created.createdAt;
        // The edit replaced the password "first" and so put it into the history, while a new entry
        // starts with none. The sample's breach count needs no such step, because the password
        // change has cleared it.
        edited.history.clear();
        QVERIFY(edited == created);
    }

    // A second factor is not a password: setting or removing it keeps the password's history,
    // change time and breach count.
    void editOfTotpIsNoPasswordChange() {
        const Entry entry = sample();
        const DateTime later = at("2024-02-01T00:00:00.000");
        const QString uri = QStringLiteral("otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
        const Entry added = entry.edit({.totp = uri}, later);
        QCOMPARE(added.totp, uri);
        QCOMPARE(added.updatedAt, later);
        QCOMPARE(added.passwordChangedAt, entry.passwordChangedAt);
        QVERIFY(added.history.isEmpty());
        QCOMPARE(added.breachCount, entry.breachCount);
        // The first of these edits leaves totp out, which keeps it. The second gives an empty
        // text, and that removes it.
        QCOMPARE(added.edit({.title = QStringLiteral("Bank 2")}, later).totp, uri);
        QCOMPARE(added.edit({.totp = QString()}, later).totp, QString());
    }

    void passwordChangesFillHistoryNewestFirstUpToTwenty() {
        Entry entry = sample();
        // The 21 edits replace "first" and then "pw1" to "pw20", which is 21 old passwords for 20
        // places. The oldest, "first", drops out, so the last one left is "pw1".
        for (int i = 1; i <= 21; ++i) {
            const DateTime when = at("2024-03-01T00:00:00.000").addUsecs(i * usecsPerDay);
            // Taken before the edit, since a history item carries the time from which the old
            // password was in use and not the time at which it was replaced.
            const DateTime previousSince = entry.passwordChangedAt;
            const QString previous = entry.password;
            entry = entry.edit({.password = QStringLiteral("pw%1").arg(i)}, when);
            QCOMPARE(entry.passwordChangedAt, when);
            QVERIFY(!entry.breachCount);
            QVERIFY(entry.history.first().password == previous);
            QCOMPARE(entry.history.first().changedAt, previousSince);
        }
        QCOMPARE(entry.history.size(), Entry::maxHistory);
        QVERIFY(entry.history.last().password == QStringLiteral("pw1"));
    }

    void emptyOldPasswordAddsNoHistory() {
        Entry entry = sample();
        entry.password.clear();
        const DateTime later = at("2024-02-01T00:00:00.000");
        // Going from no password to one is still a change, so its time moves and the breach count
        // is cleared, but there is no old password to keep.
        const Entry changed = entry.edit({.password = QStringLiteral("new")}, later);
        QVERIFY(changed.history.isEmpty());
        QCOMPARE(changed.passwordChangedAt, later);
        QVERIFY(!changed.breachCount);
    }

    void domainOf_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::newRow("full") << "  https://www.example.com/path/x  "
                              << "example.com";
        QTest::newRow("port kept") << "http://host.example:8080/a"
                                   << "host.example:8080";
        QTest::newRow("upper WWW stays") << "WWW.Example.com"
                                         << "WWW.Example.com";
        // Just a slash ends the domain, so a query or a port stays attached to it.
        QTest::newRow("query kept") << "example.com?a=b"
                                    << "example.com?a=b";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("custom scheme") << "android://app.example/x"
                                       << "app.example";
        QTest::newRow("no scheme www") << "www.a.b"
                                       << "a.b";
        QTest::newRow("upper-case scheme") << "HTTPS://www.a.b/x"
                                           << "a.b";
        // A scheme here consists of ASCII letters alone. "h2" is therefore not taken for one,
        // nothing is removed, and the cut at the first slash leaves "h2:". The next row ends the
        // same way for its accented letter.
        QTest::newRow("digit in scheme stays") << "h2://a.b/x"
                                               << "h2:";
        QTest::newRow("non-ASCII scheme stays")
            << QStringLiteral("\u00e9://a.b") << QStringLiteral("\u00e9:");
        // A scheme needs at least one letter, so the separator is not removed and the cut at the
        // first slash leaves the colon.
        QTest::newRow("only the separator") << "://a.b"
                                            << ":";
        QTest::newRow("scheme without slashes") << "mailto:budi@a.b"
                                                << "mailto:budi@a.b";
    }
    void domainOf() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QCOMPARE(Entry::domainOf(url), domain);
    }

    void listIsSortedCaseInsensitively() {
        QList<Entry> entries;
        for (const char *title : {"beta", "Alpha", "alpha2", "Ärger", "_x"}) {
            Entry entry = sample();
            entry.title = QString::fromUtf8(title);
            entries.append(entry);
        }
        // Titles are ordered by code unit and not by a language's rules: "Ä" becomes U+00E4, which
        // lies beyond all of ASCII, so "Ärger" ends up after "beta".
        sortEntries(entries);
        QStringList titles;
        for (const auto &entry : entries)
            titles << entry.title;
        // Lower-casing puts "Alpha" after "_x" (0x5F < 0x61), though "A" (0x41) sorts before it.
        QCOMPARE(titles, (QStringList{QStringLiteral("_x"), QStringLiteral("Alpha"),
                                      QStringLiteral("alpha2"), QStringLiteral("beta"),
                                      QStringLiteral("Ärger")}));
    }

    // The order is that of the lower-case titles, code unit by code unit, and stable; characters
    // beyond ASCII (some lower-case to ASCII, some to two characters) must keep it too.
    void sortFollowsLowerCaseTitles_data() {
        QTest::addColumn<QStringList>("titles");
        // These signs lie right beside the letters in ASCII: "@" before "A", "[", "_" and "`"
        // between "Z" and "a", and "{" after "z". Folding to upper case would move the middle ones
        // from before the letters to after them. The three forms of "zeta" are equal and must keep
        // their order.
        QTest::newRow("ascii around the letters") << QStringList{
            u"[x"_s, u"Zeta"_s, u"_y"_s, u"zeta"_s, u"`z"_s, u"ZETA"_s, u"{w"_s, u"@v"_s, u"a"_s};
        // A title that begins another sorts before it: "", "A", "AB", "ab", "abc", "Abc", "abcd",
        // with equal ones in the order given.
        QTest::newRow("prefixes") << QStringList{u"abc"_s, u"AB"_s,   u"ab"_s, u"A"_s,
                                                 u""_s,    u"abcd"_s, u"Abc"_s};
        // U+212A is outside ASCII but lower-cases to a plain k, so it ties with "k", and with an a
        // behind it ties with "Ka". The order is therefore U+212A, "k", U+212A with a, "Ka", "kb".
        QTest::newRow("kelvin sign lowers to k")
            << QStringList{u"\u212Aa"_s, u"kb"_s, u"Ka"_s, u"\u212A"_s, u"k"_s};
        // U+0130 becomes i followed by U+0307, which is greater than any ASCII letter, so "Iz"
        // comes before all titles that start with it. The lower-case form is longer than the
        // title, so units cannot be paired one to one.
        QTest::newRow("dotted capital I lowers to two")
            << QStringList{u"\u0130x"_s, u"ix"_s, u"i\u0307y"_s, u"Iz"_s, u"\u0130"_s};
        QTest::newRow("beyond ASCII after an equal start")
            << QStringList{u"Bank \u00C4"_s, u"bank \u00E4"_s, u"Bank B"_s, u"bank \u00E0"_s};
        // U+10400 lower-cases to U+10428, which works only when both halves of the pair are taken
        // together. The first two titles are then equal and must stay in the order given.
        QTest::newRow("surrogate pairs")
            << QStringList{u"\U00010400"_s, u"\U00010428"_s, u"a\U0001D400"_s, u"a"_s, u"A~"_s};
    }
    void sortFollowsLowerCaseTitles() {
        QFETCH(QStringList, titles);
        QList<Entry> entries;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            Entry entry = sample();
            entry.title = titles[i];
            // The position becomes the id, so comparing ids also shows the order among equal
            // titles, which the titles would not reveal.
            entry.id = QString::number(i);
            entries.append(entry);
        }
        const QList<Entry> given = entries;
        QList<Entry> expected = entries;
        // The rule in its plainest form, a stable sort by the lower-cased titles, against which
        // sortEntries is measured.
        std::stable_sort(expected.begin(), expected.end(), [](const Entry &a, const Entry &b) {
            return a.title.toLower() < b.title.toLower();
        });
        const auto idsOf = [](const QList<Entry> &list) {
            QStringList ids;
            for (const auto &entry : list)
                ids << entry.id;
            return ids;
        };
        sortEntries(entries);
        QCOMPARE(idsOf(entries), idsOf(expected));
        QList<Entry> inserted;
        // Each id is new to the list, so withReplaced just inserts. A newcomer has to land behind
        // the titles equal to it, or the result would differ from the stable sort.
        for (const Entry &entry : given)
            inserted = withReplaced(inserted, entry.id, entry);
        QCOMPARE(idsOf(inserted), idsOf(expected));
    }

    // An edit of a large vault builds the next list in one walk; it must be the list that editing
    // a copy of the present one gives. Titles "a".."z" with ties; ids are given or the positions.
    void aReplacementIsPutWhereEditingACopyPutsIt_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title"); // null: the entry is removed
        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        const QStringList ties{u"a"_s, u"m"_s, u"M"_s, u"m"_s, u"z"_s};
        QTest::newRow("same place") << abc << QStringList() << u"1"_s << u"b"_s;
        QTest::newRow("to the start") << abc << QStringList() << u"2"_s << u"0"_s;
        QTest::newRow("to the end") << abc << QStringList() << u"0"_s << u"zz"_s;
        // The entries 1, 2 and 3 are equal in lower case. Number 2 is taken out and put back as if
        // it were new, so it goes behind number 3 and the order becomes 0, 1, 3, 2, 4.
        QTest::newRow("among equal titles") << ties << QStringList() << u"2"_s << u"m"_s;
        QTest::newRow("first of equal titles") << ties << QStringList() << u"1"_s << u"M"_s;
        QTest::newRow("new among equal titles") << ties << QStringList() << u"new"_s << u"m"_s;
        QTest::newRow("new at the end") << abc << QStringList() << u"new"_s << u"z"_s;
        // This title is empty but not null, so an entry is inserted at the front. The null QString
        // of the later rows asks for a removal.
        QTest::newRow("new at the start") << abc << QStringList() << u"new"_s << u""_s;
        QTest::newRow("into an empty list") << QStringList() << QStringList() << u"new"_s << u"a"_s;
        // Both entries with the id "x" have to go and one comes back, behind the remaining "b", so
        // the list shrinks from three to two.
        QTest::newRow("an id held twice")
            << abc << QStringList{u"x"_s, u"y"_s, u"x"_s} << u"x"_s << u"b"_s;
        QTest::newRow("removed") << ties << QStringList() << u"3"_s << QString();
        QTest::newRow("last removed") << abc << QStringList() << u"2"_s << QString();
        // Removing an id that is not there must leave the list as it was.
        QTest::newRow("missing id removed") << abc << QStringList() << u"new"_s << QString();
        QTest::newRow("an id held twice removed")
            << abc << QStringList{u"x"_s, u"y"_s, u"x"_s} << u"x"_s << QString();
    }
    void aReplacementIsPutWhereEditingACopyPutsIt() {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, ids);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QList<Entry> present;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            Entry entry = sample();
            entry.title = titles[i];
            entry.id = ids.isEmpty() ? QString::number(i) : ids[i];
            present.append(entry);
        }
        // Stays empty when the title is null, which asks withReplaced to remove the id and put
        // nothing back.
        std::optional<Entry> replacement;
        if (!title.isNull()) {
            replacement = sample();
            replacement->id = id;
            replacement->title = title;
            // Differs from the sample's password. In the "same place" row id and title are those
            // of the old entry, so without this a call that changed nothing would pass.
            replacement->password = u"changed"_s;
        }
        QList<Entry> expected = present;
        // The plain way to the same list: drop every entry with this id, append the new one and
        // sort. Since the sort is stable, being appended last puts it behind its equals.
        expected.removeIf([&id](const Entry &entry) { return entry.id == id; });
        if (replacement) {
            expected.append(*replacement);
            sortEntries(expected);
        }
        const QList<Entry> given = present;
        QCOMPARE(withReplaced(present, id, replacement), expected);
        // The list passed in must be unchanged, as the result is a list of its own.
        QCOMPARE(present, given);
    }

    // An import's batch, put into the present list, is what sorting the two appended gives.
    void addedEntriesAreWhereSortingTheAppendedListPutsThem_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("added");
        // Entries already present come before added ones with an equal title, and added ones keep
        // their order: old "a", new "a", old "m", new "M", new "m", old "z".
        QTest::newRow("ties with those there")
            << QStringList{u"a"_s, u"m"_s, u"z"_s} << QStringList{u"M"_s, u"m"_s, u"a"_s};
        // The batch arrives unsorted and holds a tie of its own, as U+212A and "k" are the same in
        // lower case and must stay in this order.
        QTest::newRow("unsorted, beyond ASCII")
            << QStringList{u"b"_s, u"\u00C4rger"_s}
            << QStringList{u"\u00E4"_s, u"Z"_s, u"\u212A"_s, u"k"_s, u""_s};
        QTest::newRow("into an empty list") << QStringList() << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("all after") << QStringList{u"a"_s} << QStringList{u"c"_s, u"b"_s};
    }
    void addedEntriesAreWhereSortingTheAppendedListPutsThem() {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, added);
        const auto entriesOf = [](const QStringList &list, const QString &prefix) {
            QList<Entry> entries;
            for (qsizetype i = 0; i < list.size(); ++i) {
                Entry entry = sample();
                entry.title = list[i];
                // The prefix keeps the ids of the two lists apart, so "old0" and "new0" show which
                // side an entry came from when titles are equal.
                entry.id = prefix + QString::number(i);
                entries.append(entry);
            }
            return entries;
        };
        QList<Entry> present = entriesOf(titles, u"old"_s);
        // withAdded is given a present list that is in order already, while the batch is left as
        // it came.
        sortEntries(present);
        const QList<Entry> batch = entriesOf(added, u"new"_s);
        // The present entries stand first, so the stable sort keeps them ahead of batch entries
        // with the same title.
        QList<Entry> expected = present + batch;
        sortEntries(expected);
        QCOMPARE(withAdded(present, batch), expected);
    }

    void settingsJsonHoldsOnlyWhatDiffers() {
        UnlockSettings settings;
        // Default settings give an empty object. checkUpdates is on by default, so just its false
        // value is written.
        QCOMPARE(writeJson(settings), QByteArray("{}"));
        settings.checkUpdates = false;
        QCOMPARE(writeJson(settings), QByteArray(R"({"checkUpdates":false})"));
        settings.pinSalt = QByteArray(16, 'a');
        settings.pinHash = QByteArray(32, 'b');
        settings.touchIdState = QStringLiteral("state");
        const QByteArray json = writeJson(settings);
        // Byte values are stored as Base64, where three bytes make four characters: "aaa" becomes
        // "YWFh".
        QVERIFY(json.startsWith("{\"pinSalt\":\"YWFh"));
        QVERIFY(json.indexOf("pinHash") < json.indexOf("touchIdState"));
        QVERIFY(json.endsWith(R"("touchIdState":"state","checkUpdates":false})"));
        const auto document = parse(json);
        QVERIFY(entry_json::readSettings(&document) == settings);
    }

    void settingsReadDefaults() {
        // No value at all, a JSON null and an object whose members are null all mean the defaults.
        QVERIFY(entry_json::readSettings(nullptr) == UnlockSettings());
        const auto nullValue = parse("null");
        QVERIFY(entry_json::readSettings(&nullValue) == UnlockSettings());
        const auto nulls = parse(R"({"pinSalt":null,"checkUpdates":null,"touchIdState":null})");
        QVERIFY(entry_json::readSettings(&nulls) == UnlockSettings());
        // A value that is present but unusable is refused and not replaced by its default: a text
        // for a flag, a text that is not Base64, an array in place of the object, and a number for
        // a text.
        for (const char *bad :
             {R"({"checkUpdates":"no"})", R"({"pinHash":"***"})", "[]", R"({"touchIdState":1})"}) {
            const auto document = parse(bad);
            QVERIFY_THROWS_EXCEPTION(FormatError, entry_json::readSettings(&document));
        }
    }

    void copyWithClearPinWins() {
        UnlockSettings settings;
        settings.pinSalt = QByteArray(16, 's');
        settings.pinHash = QByteArray(32, 'h');
        settings.touchIdState = QStringLiteral("t");
        // clearPin overrules the hash given in the same call and removes the salt along with it,
        // since neither is of use without the other.
        const auto cleared = settings.copyWith({.pinHash = QByteArray(32, 'x'), .clearPin = true});
        QVERIFY(!cleared.pinHash && !cleared.pinSalt);
        QCOMPARE(cleared.touchIdState, settings.touchIdState);
        // Leaving a field out of copyWith keeps its value, so removing one takes a flag of its
        // own.
        const auto noTouch = settings.copyWith({.checkUpdates = false, .clearTouchId = true});
        QVERIFY(!noTouch.touchIdState);
        QVERIFY(!noTouch.checkUpdates);
        QVERIFY(noTouch.pinHash == settings.pinHash);
    }
};

QTEST_GUILESS_MAIN(TestEntry)
#include "test_entry.moc"
