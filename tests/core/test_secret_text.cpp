/*
 * Checks that JsonWriter, writing into a SecretText, gives byte for byte what RapidJSON's own
 * Writer gives into a StringBuffer. One template feeds both writers the same array, then take()
 * must hand over those bytes and leave the text empty.
 */
#include "core/json_writer.h"

#include <QTest>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using namespace sepal;

namespace {

// Long strings, escapes and non-ASCII text, enough to make the buffer grow many times.
template <typename Writer> void writeSample(Writer &writer) {
    writer.StartArray();
    for (int i = 0; i < 2000; ++i) {
        // The filler is i % 97 characters long, 0 to 96, so item lengths keep shifting: item 100
        // gets 3.
        const std::string text = "entry \"" + std::to_string(i) + "\"\n\t" +
                                 std::string(std::size_t(i % 97), 'x') + "Ωμέγα";
        writer.String(text.c_str(), rapidjson::SizeType(text.size()));
        writer.Int(i);
    }
    writer.EndArray();
}

} // namespace

class TestSecretText : public QObject {
    Q_OBJECT

private slots:
    void writesWhatAStringBufferWrites() {
        rapidjson::StringBuffer expected;
        rapidjson::Writer<rapidjson::StringBuffer> reference(expected);
        writeSample(reference);

        SecretText text;
        JsonWriter writer(text);
        writeSample(writer);
        QCOMPARE(text.view(), QByteArrayView(expected.GetString(), qsizetype(expected.GetSize())));
        const QByteArray taken = text.take();
        QCOMPARE(taken, QByteArray(expected.GetString(), qsizetype(expected.GetSize())));
        QVERIFY(text.view().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSecretText)
#include "test_secret_text.moc"
