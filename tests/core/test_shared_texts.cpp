/*
 * Checks that SharedTexts gives equal UTF-8 input one QString buffer and different input separate
 * ones, first directly, then with a thousand texts, and last through readPayload. Sharing is seen
 * by comparing constData(): copies of a QString keep one address until one is modified, while
 * texts built apart have their own. Content is compared as well, so a wrong match shows up too.
 */
#include "core/shared_texts.h"
#include "core/vault_payload.h"

#include <QTest>

using namespace sepal;

class TestSharedTexts : public QObject {
    Q_OBJECT
private slots:
    void equalBytesShareOneText_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("shared");
        QTest::newRow("same") << QByteArray("budi@mail.example") << QByteArray("budi@mail.example")
                              << true;
        QTest::newRow("same beyond ASCII") << QByteArray("B\xc3\xa4nk \xe4\xb8\xad")
                                           << QByteArray("B\xc3\xa4nk \xe4\xb8\xad") << true;
        QTest::newRow("case differs") << QByteArray("Grab") << QByteArray("grab") << false;
        QTest::newRow("one is longer") << QByteArray("Grab") << QByteArray("Grab ") << false;
        // U+00E9 takes two bytes in UTF-8, the same as "ab", so a match on byte length alone would
        // wrongly join them.
        QTest::newRow("two bytes, one character")
            << QByteArray("\xc3\xa9") << QByteArray("ab") << false;
    }
    void equalBytesShareOneText() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, shared);
        SharedTexts texts;
        const QString a = texts.text(first.toStdString());
        const QString b = texts.text(second.toStdString());
        QCOMPARE(a, QString::fromUtf8(first));
        QCOMPARE(b, QString::fromUtf8(second));
        QCOMPARE(a.constData() == b.constData(), shared);
    }

    // Past the table's first size: each text still finds its own, and only its own.
    void manyTextsKeepTheirOwn() {
        SharedTexts texts;
        QList<QString> first;
        // The multiples of 7919 are distinct, and the list keeps their QStrings alive so that the
        // addresses can be compared below.
        for (int i = 0; i < 1000; ++i)
            first.append(texts.text(QByteArray::number(i * 7919).toStdString()));
        for (int i = 999; i >= 0; --i) {
            const QString again = texts.text(QByteArray::number(i * 7919).toStdString());
            QCOMPARE(again, QString::number(i * 7919));
            QVERIFY(again.constData() == first[i].constData());
        }
    }

    // What the entries repeat is held once; a secret is never shared by the reading.
    void aReadVaultSharesRepeatedTexts() {
        const QByteArray entry = R"({"id":"%1","title":"Grab","username":"budi@mail.example",)"
                                 R"("password":"x7#Lq9!vT2mW","url":"https://grab.example",)"
                                 R"("createdAt":"2024-01-01T00:00:00.000",)"
                                 R"("updatedAt":"2024-01-01T00:00:00.000",)"
                                 R"("passwordChangedAt":"2024-01-01T00:00:00.000"})";
        // replace() changes the array in place, so each entry starts from its own copy; the ids
        // "a" and "b" are the sole difference.
        QByteArray text = R"({"entries":[)" + QByteArray(entry).replace("%1", "a") + ',' +
                          QByteArray(entry).replace("%1", "b") + R"(],"settings":{}})";
        const VaultPayload payload = readPayload(std::move(text));
        QCOMPARE(payload.entries.size(), 2);
        const Entry &first = payload.entries[0];
        const Entry &second = payload.entries[1];
        QVERIFY(first.title.constData() == second.title.constData());
        QVERIFY(first.username.constData() == second.username.constData());
        QVERIFY(first.url.constData() == second.url.constData());
        // Both passwords are the same bytes, so differing addresses show that equal secrets were
        // kept apart, not that their contents differ.
        QVERIFY(first.password.constData() != second.password.constData());
        QCOMPARE(second.username, QStringLiteral("budi@mail.example"));
    }
};

QTEST_GUILESS_MAIN(TestSharedTexts)
#include "test_shared_texts.moc"
