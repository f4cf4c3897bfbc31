/*
 * Checks the Base64 encoder and decoder against fixed vectors, against malformed text and against
 * Qt's own encoder. Each decoding case goes through decode and also through decodedInPlace, with
 * the text alone and with other bytes before it. Both routes must give the same bytes or both must
 * refuse.
 */
#include "core/base64.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sepal;

namespace {

// Decoded over the start of its own buffer, where other bytes may come before the text, as the
// cipher text of a vault file does; its own bytes are the last to be overwritten.
std::optional<QByteArray> decodedInPlace(const QByteArray &text, const QByteArray &before = {}) {
    QByteArray buffer = before + text;
    // The view skips `before`, so reading starts at that offset while writing starts at 0. With
    // fileStart the reader is 37 bytes ahead.
    const auto size =
        base64::decodeInto(std::string_view(buffer.constData(), std::size_t(buffer.size()))
                               .substr(std::size_t(before.size())),
                           buffer.data());
    if (!size)
        return std::nullopt;
    // The buffer keeps its full length after decoding: "Zm9v" yields 3 bytes and leaves a fourth
    // that must be cut off.
    return buffer.left(qsizetype(*size));
}

const QByteArray fileStart = "{\"format\":\"tesk-vault\",\"cipherText\":\"";

} // namespace

class TestBase64 : public QObject {
    Q_OBJECT
private slots:
    void rfc4648Vectors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
        QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
        // These 24 bits split into 62, 63, 62, 63, the two values whose characters differ in the
        // URL alphabet.
        QTest::newRow("high bytes") << QByteArray("\xfb\xff\xbf") << QByteArray("+/+/");
    }
    void rfc4648Vectors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(base64::encode(bytes), text);
        const auto decoded = base64::decode(text.toStdString());
        QVERIFY(decoded);
        QCOMPARE(*decoded, bytes);
        // A refusal turns into "-", which no row expects, so it fails the comparison.
        QCOMPARE(decodedInPlace(text).value_or("-"), bytes);
        QCOMPARE(decodedInPlace(text, fileStart).value_or("-"), bytes);
    }

    void refusesAnythingButPaddedStandardBase64_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no padding") << QByteArray("Zg");
        QTest::newRow("url alphabet") << QByteArray("-_-_");
        QTest::newRow("foreign character") << QByteArray("Zm9*");
        QTest::newRow("leading blank") << QByteArray(" Zm9v");
        QTest::newRow("trailing line end") << QByteArray("Zm9v\n");
        QTest::newRow("three pads") << QByteArray("Z===");
        QTest::newRow("pad inside") << QByteArray("Zg=a");
        // Each half is valid alone; padding may only end the whole text.
        QTest::newRow("pad then more") << QByteArray("Zg==Zm9v");
        QTest::newRow("only pads") << QByteArray("====");
    }
    void refusesAnythingButPaddedStandardBase64() {
        QFETCH(QByteArray, text);
        QVERIFY(!base64::decode(text.toStdString()));
        QVERIFY(!decodedInPlace(text));
        QVERIFY(!decodedInPlace(text, fileStart));
    }

    void agreesWithQtForEveryLength() {
        // Lengths 0 to 199 reach all three remainders of 3, and so zero, one and two pads.
        for (int size = 0; size < 200; ++size) {
            QByteArray bytes;
            for (int i = 0; i < size; ++i)
                bytes.append(char(QRandomGenerator::global()->bounded(256)));
            const QByteArray text = base64::encode(bytes);
            QCOMPARE(text, bytes.toBase64());
            QCOMPARE(base64::decode(text.toStdString()).value_or("-"), bytes);
            QCOMPARE(decodedInPlace(text).value_or("-"), bytes);
            // The lead is 0 to 8 bytes: size 10 puts a single byte before the text, so writing
            // follows closely behind reading.
            QCOMPARE(decodedInPlace(text, fileStart.left(size % 9)).value_or("-"), bytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "test_base64.moc"
