/*
 * Hands payload texts to readPayload and checks what comes out: either the exact message of the
 * FormatError or the entries and settings that were read. Malformed texts are put together from
 * small JSON pieces, with a long form of the entries list so that the same mistakes are also met
 * far inside a large text. The round trips go the other way: writePayload fills a SecretText,
 * take() hands over its bytes, and readPayload must return entries equal to those written. Where a
 * test has a _data function, Qt Test calls it first and then runs the test once for each row.
 */
#include "core/vault_payload.h"

#include <QTest>

using namespace sepal;

namespace {

// The pieces join into one text with a comma between members but none at the end, so whoever uses
// it closes the object or adds a further member.
const QByteArray times =
    R"("createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000",)"
    R"("passwordChangedAt":"2024-01-01T00:00:00.000")";

// The id goes in as it is, without escaping, so it must hold no quote or backslash. There is no
// title: the reader has to accept an entry with just an id and its times.
QByteArray entry(const QByteArray &id) {
    return R"({"id":")" + id + R"(",)" + times + "}";
}

// A list's elements, long enough that the list is read in parts at once, from `first` to `last`.
QByteArray longElements(const QByteArray &first, const QByteArray &last,
                        const QByteArray &middle = entry("m")) {
    // Gives 8002 elements: first, 8000 from the loop, last. The middle one replaces e4000, so it
    // stands about halfway. The brackets are left out so that a row can put a stray comma before
    // the closing one or leave the list open.
    QByteArray elements = first;
    for (int i = 0; i < 8000; ++i)
        elements += "," + (i == 4000 ? middle : entry("e" + QByteArray::number(i)));
    return elements + "," + last;
}

// Closes the list but not the object, so a caller must add "}" or more members first, such as
// broken text or settings after the list.
QByteArray longList(const QByteArray &first, const QByteArray &last,
                    const QByteArray &middle = entry("m")) {
    return R"({"entries":[)" + longElements(first, last, middle) + "]";
}

} // namespace

// The payload is read one entry at a time; what it accepts and how it names a problem stay those
// of reading the whole text first.
class TestVaultPayload : public QObject {
    Q_OBJECT
private slots:
    // The rows fix which problem wins when a text has several: broken syntax anywhere, then a top
    // level that is no object, then a missing or wrong entries list, then a bad setting, then the
    // earliest bad entry. Where a problem stands matters just between entries.
    void problemsAreNamedByRank_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QString notJson = QStringLiteral("The vault's content is not valid JSON");
        const QString damaged = QStringLiteral("The vault's content is damaged");
        // Well-formed JSON with a value of the wrong kind, so it gives a message about the entry
        // and not the one about syntax.
        const QByteArray badEntry = R"({"id":5,)" + times + "}";
        QTest::newRow("empty") << QByteArray() << notJson;
        QTest::newRow("blanks only") << QByteArray(" \n") << notJson;
        QTest::newRow("a list") << QByteArray("[]") << "The vault's content is not a JSON object";
        QTest::newRow("a number") << QByteArray(" 5 ")
                                  << "The vault's content is not a JSON object";
        // Also a list at the top level, but its text breaks off, and that outranks its not being
        // an object.
        QTest::newRow("a broken list") << QByteArray("[1,") << notJson;
        QTest::newRow("object not closed") << QByteArray(R"({"entries":[])") << notJson;
        QTest::newRow("list not closed") << QByteArray(R"({"entries":[)") << notJson;
        QTest::newRow("text after the object") << QByteArray(R"({"entries":[]} x)") << notJson;
        QTest::newRow("a second object") << QByteArray(R"({"entries":[]}{})") << notJson;
        QTest::newRow("comma before the end") << QByteArray(R"({"entries":[],})") << notJson;
        QTest::newRow("comma before the list's end")
            << R"({"entries":[)" + entry("a") + ",]}" << notJson;
        QTest::newRow("comma first in the list")
            << R"({"entries":[,)" + entry("a") + "]}" << notJson;
        QTest::newRow("no comma between entries")
            << R"({"entries":[)" + entry("a") + entry("b") + "]}" << notJson;
        QTest::newRow("no comma between members")
            << QByteArray(R"({"entries":[] "settings":{}})") << notJson;
        QTest::newRow("no colon") << QByteArray(R"({"entries" []})") << notJson;
        QTest::newRow("a name that is no string") << QByteArray(R"({1:[]})") << notJson;
        // The bad entry is met first, yet the cut-off "tru" behind it decides the message. A
        // reader that goes entry by entry must therefore hold back an entry's problem until the
        // rest of the text is known to be sound.
        QTest::newRow("broken text after a bad entry")
            << R"({"entries":[)" + badEntry + R"(],"x":tru})" << notJson;
        QTest::newRow("no list") << QByteArray(R"({"settings":{}})") << damaged;
        QTest::newRow("list of another kind") << QByteArray(R"({"entries":{}})") << damaged;
        // The missing list outranks the setting, although the setting is the one problem actually
        // present in the text.
        QTest::newRow("no list, with a bad setting")
            << QByteArray(R"({"settings":{"checkUpdates":1}})") << damaged;
        QTest::newRow("bad setting after a bad entry")
            << R"({"entries":[)" + badEntry + R"(],"settings":{"checkUpdates":1}})"
            << R"("checkUpdates" must be a boolean)";
        // Its id is fine and its title is not, so its message differs from that of badEntry and
        // shows which of the two was reported.
        const QByteArray otherBadEntry = R"({"id":"x","title":1,)" + times + "}";
        // The comma before the closing brace makes this a syntax error inside an element, unlike
        // the two entries with a value of the wrong kind.
        const QByteArray brokenEntry = R"({"id":"x",)" + times + ",}";
        QTest::newRow("long list, bad entry at its end") << longList(entry("a"), badEntry) + "}"
                                                         << R"("id" must be a string)";
        // Both ends are bad in different ways. The title message must win because that entry comes
        // first in the list, whichever part is finished first.
        QTest::newRow("long list, bad entries at both ends")
            << longList(otherBadEntry, badEntry) + "}"
            << R"("title" must be a string)";
        QTest::newRow("long list, bad entries in its middle and at its end")
            << longList(entry("a"), badEntry, otherBadEntry) + "}"
            << R"("title" must be a string)";
        // The wrong title at the middle comes thousands of elements before the broken text, but
        // syntax still wins across the whole list.
        QTest::newRow("long list, bad entry in its middle, broken text at its end")
            << longList(entry("a"), brokenEntry, otherBadEntry) + "}" << notJson;
        QTest::newRow("long list, bad entry first and broken text at its end")
            << longList(badEntry, brokenEntry) + "}" << notJson;
        QTest::newRow("long list, broken text first and a bad entry at its end")
            << longList(brokenEntry, badEntry) + "}" << notJson;
        QTest::newRow("long list, comma before its end")
            << R"({"entries":[)" + longElements(entry("a"), entry("b")) + ",]}" << notJson;
        QTest::newRow("long list not closed")
            << R"({"entries":[)" + longElements(entry("a"), entry("b")) << notJson;
        QTest::newRow("long list, broken text after it")
            << longList(entry("a"), entry("b")) + R"(,"x":tru})" << notJson;
        QTest::newRow("long list, bad setting after a bad entry at its end")
            << longList(entry("a"), badEntry) + R"(,"settings":{"checkUpdates":1}})"
            << R"("checkUpdates" must be a boolean)";
        // The second entry has a number as its id and the third lacks its times; the message has
        // to be about the second.
        QTest::newRow("first bad entry")
            << R"({"entries":[)" + entry("a") + "," + badEntry + R"(,{"id":"b"}]})"
            << R"("id" must be a string)";
    }
    void problemsAreNamedByRank() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // A text that is read without complaint ends in QFAIL, so a row cannot pass by being
        // accepted. The message is compared in full, so a change of wording in the reader has to
        // be made here too.
        try {
            readPayload(text);
            QFAIL("a malformed payload was read");
        } catch (const FormatError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void firstOfARepeatedNameCountsAndOthersAreSkipped() {
        const QByteArray text = " {\n\"other\" : {\"deep\":[[[{\"entries\":5}]]]},"
                                R"("entr\u0069es":[)" +
                                entry("a") + " , " + entry("b") +
                                R"(],"entries":5,)"
                                R"("settings":{"checkUpdates":false},"settings":7} )";
        const VaultPayload payload = readPayload(text);
        // QCOMPARE leaves the test when the sizes differ, so the indexes below are in range.
        QCOMPARE(payload.entries.size(), 2);
        QCOMPARE(payload.entries[0].id, QStringLiteral("a"));
        QCOMPARE(payload.entries[1].id, QStringLiteral("b"));
        QVERIFY(!payload.settings.checkUpdates);
    }

    // Entries with and without a two-factor secret come back as they went; only the one that has
    // a secret carries the key.
    void payloadWithAndWithoutTotpRoundTrips() {
        // A whole number of seconds, so equality after the round trip does not depend on how many
        // decimals of a time are written.
        const DateTime now = DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);
        Entry plain = Entry::create(
            {.title = QStringLiteral("Plain"), .password = QStringLiteral("pw")}, now);
        Entry guarded = Entry::create({.title = QStringLiteral("Guarded"),
                                       .password = QStringLiteral("pw"),
                                       .totp = QStringLiteral("otpauth://totp/G?secret=GEZDGNBV")},
                                      now);
        SecretText buffer;
        writePayload(buffer, {plain, guarded}, UnlockSettings{}, now);
        const QByteArray text = buffer.take();
        // The quotes belong to the search: without them the "totp" inside the otpauth text would
        // be counted as well.
        QCOMPARE(text.count("\"totp\""), 1);
        const VaultPayload payload = readPayload(text);
        QCOMPARE(payload.entries.size(), 2);
        QVERIFY(payload.entries[0] == plain);
        QVERIFY(payload.entries[1] == guarded);
    }

    // A byte order mark that starts a stored text is part of it: a reader that drops it would
    // change a password at every save and read.
    void textsStartingWithAByteOrderMarkRoundTrip_data() {
        QTest::addColumn<QString>("lead");
        QTest::newRow("one mark") << QString(QChar(0xFEFF));
        QTest::newRow("two marks") << QString(2, QChar(0xFEFF));
    }
    void textsStartingWithAByteOrderMarkRoundTrip() {
        QFETCH(QString, lead);
        const DateTime now = DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);
        // Each text field set here gets the mark, since a loss in any one of them makes the
        // entries unequal.
        const EntryFields fields{.title = lead + QStringLiteral("Mail"),
                                 .username = lead + QStringLiteral("budi"),
                                 .password = lead + QStringLiteral("pw"),
                                 .url = lead + QStringLiteral("mail.example"),
                                 .notes = lead + QStringLiteral("catatan")};
        // Two alike: the second title, user name and site are read as shared texts.
        const QList<Entry> entries{Entry::create(fields, now), Entry::create(fields, now)};
        SecretText buffer;
        writePayload(buffer, entries, UnlockSettings{}, now);
        const VaultPayload payload = readPayload(buffer.take());
        QCOMPARE(payload.entries.size(), 2);
        QVERIFY(payload.entries[0] == entries[0]);
        QVERIFY(payload.entries[1] == entries[1]);
    }

    // A long list is split where an element ends, which texts full of the characters that make up
    // the list's structure must not blur.
    void longListReadsInOrder() {
        const DateTime now = DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);
        // Quotes, escapes and the list's own structure characters inside texts.
        const QStringList tricky{QStringLiteral("a\", \"b"),
                                 QStringLiteral("],[{},"),
                                 QStringLiteral("\\"),
                                 QStringLiteral("\\\", \""),
                                 QStringLiteral("{\"id\":\"x\"},"),
                                 QStringLiteral("\\u002c"),
                                 QStringLiteral("x\"],[{"),
                                 QStringLiteral("\\\"}]],")};
        QList<Entry> entries;
        // The steps 8, 7 and 3 share no factor, so each tricky text meets each length of notes and
        // is also used in edited entries. For i = 10 the text is a single backslash, the title is
        // "10" and that backslash, and the notes hold two. Written as JSON such a text ends in an
        // escaped backslash right before the closing quote, which must not be mistaken for an
        // escaped quote.
        for (int i = 0; i < 6000; ++i) {
            const QString text = tricky[i % tricky.size()];
            Entry entry = Entry::create({.title = QString::number(i) + text,
                                         .username = text,
                                         .password = text + QString::number(i),
                                         .notes = text.repeated(1 + i % 3)},
                                        now);
            // Every seventh entry has had its password changed, so what an edit leaves in an entry
            // has to survive the round trip too.
            if (i % 7 == 0)
                entry = entry.edit({.password = QStringLiteral("new") + text}, now);
            entries.append(entry);
        }
        UnlockSettings settings;
        settings.checkUpdates = false;
        SecretText buffer;
        writePayload(buffer, entries, settings, now);
        const VaultPayload payload = readPayload(buffer.take());
        QCOMPARE(payload.entries.size(), entries.size());
        // Titles start with their index, so parts put together in the wrong order fail here, and
        // the message gives the first index that differs.
        for (qsizetype i = 0; i < entries.size(); ++i)
            QVERIFY2(payload.entries[i] == entries[i], qPrintable(QString::number(i)));
        QVERIFY(!payload.settings.checkUpdates);
    }

    // Settings may be missing and the list may be empty, but the list itself has to be there:
    // without it the payload counts as damaged.
    void emptyListAndNoSettingsReadAsDefaults() {
        const VaultPayload payload = readPayload(R"({"entries":[]})");
        QVERIFY(payload.entries.isEmpty());
        QVERIFY(payload.settings == UnlockSettings{});
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVaultPayload)
#include "test_vault_payload.moc"
