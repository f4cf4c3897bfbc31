#include "core/vault_payload.h"

#include <QTest>

using namespace sepal;

namespace {

const QByteArray times =
    R"("createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000",)"
    R"("passwordChangedAt":"2024-01-01T00:00:00.000")";

QByteArray entry(const QByteArray &id) {
    return R"({"id":")" + id + R"(",)" + times + "}";
}

} // namespace

// The payload is read one entry at a time; what it accepts and how it names a problem stay those
// of reading the whole text first.
class TestVaultPayload : public QObject {
    Q_OBJECT
private slots:
    void problemsAreNamedByRank_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QString notJson = QStringLiteral("The vault's content is not valid JSON");
        const QString damaged = QStringLiteral("The vault's content is damaged");
        const QByteArray badEntry = R"({"id":5,)" + times + "}";
        QTest::newRow("empty") << QByteArray() << notJson;
        QTest::newRow("blanks only") << QByteArray(" \n") << notJson;
        QTest::newRow("a list") << QByteArray("[]") << "The vault's content is not a JSON object";
        QTest::newRow("a number") << QByteArray(" 5 ")
                                  << "The vault's content is not a JSON object";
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
        QTest::newRow("broken text after a bad entry")
            << R"({"entries":[)" + badEntry + R"(],"x":tru})" << notJson;
        QTest::newRow("no list") << QByteArray(R"({"settings":{}})") << damaged;
        QTest::newRow("list of another kind") << QByteArray(R"({"entries":{}})") << damaged;
        QTest::newRow("no list, with a bad setting")
            << QByteArray(R"({"settings":{"checkUpdates":1}})") << damaged;
        QTest::newRow("bad setting after a bad entry")
            << R"({"entries":[)" + badEntry + R"(],"settings":{"checkUpdates":1}})"
            << R"("checkUpdates" must be a boolean)";
        QTest::newRow("first bad entry")
            << R"({"entries":[)" + entry("a") + "," + badEntry + R"(,{"id":"b"}]})"
            << R"("id" must be a string)";
    }
    void problemsAreNamedByRank() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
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
        QCOMPARE(payload.entries.size(), 2);
        QCOMPARE(payload.entries[0].id, QStringLiteral("a"));
        QCOMPARE(payload.entries[1].id, QStringLiteral("b"));
        QVERIFY(!payload.settings.checkUpdates);
    }

    // Entries with and without a two-factor secret come back as they went; only the one that has
    // a secret carries the key.
    void payloadWithAndWithoutTotpRoundTrips() {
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

    void emptyListAndNoSettingsReadAsDefaults() {
        const VaultPayload payload = readPayload(R"({"entries":[]})");
        QVERIFY(payload.entries.isEmpty());
        QVERIFY(payload.settings == UnlockSettings{});
    }
};

QTEST_GUILESS_MAIN(TestVaultPayload)
#include "test_vault_payload.moc"
