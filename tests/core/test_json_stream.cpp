/*
 * Checks findElementSeparator, which gets the start of a list's elements and an earliest position,
 * and returns the first comma at or after that position that separates two elements of this list,
 * or null. Nesting and strings have to be followed from the start.
 */
#include "core/json_stream.h"

#include <QTest>

using namespace sepal;

// Where a long list is split: only at a ',' between two of its own elements.
class TestJsonStream : public QObject {
    Q_OBJECT
private slots:
    void separatorIsFoundBetweenElements_data() {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<int>("from");
        // The separator's offset, or -1 for none.
        QTest::addColumn<int>("separator");
        QTest::newRow("at from") << QByteArray("1,2,3]") << 1 << 1;
        QTest::newRow("after from") << QByteArray("1,2,3]") << 2 << 3;
        QTest::newRow("list ends first") << QByteArray("1,2]") << 2 << -1;
        // The bracket at offset 1 closes the list, so the comma at offset 2 belongs to the text
        // around it and must not be returned.
        QTest::newRow("list ends, another follows") << QByteArray("1],[2,3]]") << 2 << -1;
        QTest::newRow("text ends first") << QByteArray("1,2") << 2 << -1;
        QTest::newRow("inside an object") << QByteArray("{\"a\":1,\"b\":2},3]") << 0 << 13;
        QTest::newRow("inside nested lists") << QByteArray("[[1,2],[3]],4]") << 0 << 11;
        QTest::newRow("inside a string") << QByteArray("\"a,b\",1]") << 0 << 5;
        QTest::newRow("brackets in a string") << QByteArray("[\"],[\",1],2]") << 0 << 9;
        QTest::newRow("escaped quote") << QByteArray("\"a\\\",b\",1]") << 0 << 7;
        QTest::newRow("escaped backslash before the quote") << QByteArray("\"a\\\\\",1]") << 0 << 5;
        // The two backslashes form one escaped backslash and the third escapes the quote at offset
        // 4. The string therefore ends at 7.
        QTest::newRow("escaped backslash and quote") << QByteArray("\"\\\\\\\"],\",1]") << 0 << 8;
        QTest::newRow("string not closed") << QByteArray("\"a,1]") << 0 << -1;
    }
    void separatorIsFoundBetweenElements() {
        QFETCH(QByteArray, elements);
        QFETCH(int, from);
        QFETCH(int, separator);
        // No end pointer is passed: QByteArray's terminating zero marks where the text stops.
        char *begin = elements.data();
        const char *found = findElementSeparator(begin, begin + from);
        QCOMPARE(found ? int(found - begin) : -1, separator);
    }
};

QTEST_GUILESS_MAIN(TestJsonStream)
#include "test_json_stream.moc"
