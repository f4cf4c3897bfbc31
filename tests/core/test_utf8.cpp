/*
 * Checks the UTF-8 validator against a table of byte sequences, well-formed and malformed, and
 * then against text cut off in the middle of a character. The table sits on the borders of the
 * encoding: the values just before and after the surrogates, the highest code point, forms longer
 * than needed, and characters that stop too early.
 */
#include "core/utf8.h"

#include <QTest>

using namespace sepal;

class TestUtf8 : public QObject {
    Q_OBJECT
private slots:
    void judgesEachForm_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        // The runs of 40 and 200 letters put the interesting bytes far from the start, so that a
        // validator which strides over ASCII in blocks is tested where it leaves and resumes its
        // stride.
        const QByteArray ascii(40, 'a');
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ascii, long") << ascii << true;
        QTest::newRow("2-byte") << QByteArray("\xc3\xa9") << true;
        QTest::newRow("3-byte") << QByteArray("\xe2\x82\xac") << true;
        QTest::newRow("3-byte, last before surrogates") << QByteArray("\xed\x9f\xbf") << true;
        QTest::newRow("3-byte, first after surrogates") << QByteArray("\xee\x80\x80") << true;
        QTest::newRow("4-byte") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("U+10FFFF") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        QTest::newRow("mixed inside long ascii")
            << ascii + "\xc3\xa9" + ascii + "\xf0\x9f\x98\x80" + ascii << true;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        // Overlong forms: C0 AF would decode to U+002F and C1 BF to U+007F, which fit in one byte.
        QTest::newRow("C0 overlong") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("C1 overlong") << QByteArray("\xc1\xbf") << false;
        QTest::newRow("3-byte overlong") << QByteArray("\xe0\x80\xaf") << false;
        // Would decode to U+FFFF, which three bytes can hold.
        QTest::newRow("4-byte overlong") << QByteArray("\xf0\x8f\xbf\xbf") << false;
        // ED A0 80 would be U+D800 and ED BF BF U+DFFF, the two ends of the surrogate range.
        QTest::newRow("high surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("low surrogate") << QByteArray("\xed\xbf\xbf") << false;
        // Would be U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("F5 lead") << QByteArray("\xf5\x80\x80\x80") << false;
        QTest::newRow("FF") << QByteArray("\xff") << false;
        QTest::newRow("2-byte, ASCII for continuation") << QByteArray("\xc3\x41") << false;
        QTest::newRow("3-byte, ASCII third") << QByteArray("\xe2\x82\x41") << false;
        QTest::newRow("4-byte, lead for fourth") << QByteArray("\xf0\x9f\x98\xc3\xa9") << false;
        QTest::newRow("cut: 2-byte, 1 of 2") << QByteArray("ab\xc3") << false;
        QTest::newRow("cut: 3-byte, 2 of 3") << QByteArray("ab\xe2\x82") << false;
        QTest::newRow("cut: 4-byte, 3 of 4") << QByteArray("ab\xf0\x9f\x98") << false;
        QTest::newRow("cut after a long ascii run") << ascii + "\xf0\x9f" << false;
        QTest::newRow("invalid after a long ascii run") << ascii + "\xff" + ascii << false;
        const QByteArray longer(200, 'a');
        QTest::newRow("invalid deep in a longer run") << longer + "\xc0\xaf" + longer << false;
        QTest::newRow("valid deep in a longer run") << longer + "\xc3\xa9" + longer << true;
    }
    void judgesEachForm() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(utf8::isValid(text.constData(), std::size_t(text.size())), valid);
    }

    // The reader may look only at the bytes it is given: a character cut at the end of a slice
    // is refused although the bytes after the slice would complete it.
    void looksNoFurtherThanItsSize() {
        const QByteArray text = QByteArray(20, 'a') + "\xe2\x82\xac";
        QVERIFY(utf8::isValid(text.constData(), std::size_t(text.size())));
        // Of the 23 bytes, the first 20 are ASCII and valid alone, so the cuts start at 21, with
        // one byte of the character, and end at 22, with two.
        for (qsizetype cut = 21; cut < text.size(); ++cut)
            QVERIFY2(!utf8::isValid(text.constData(), std::size_t(cut)),
                     qPrintable(QString::number(cut)));
    }
};

QTEST_GUILESS_MAIN(TestUtf8)
#include "test_utf8.moc"
