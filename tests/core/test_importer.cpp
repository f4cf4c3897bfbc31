#include "core/importer.h"

#include <QTest>

using namespace sepal;
using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

class TestImporter : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        const auto row = [](const char *name, const QString &text, const Rows &rows) {
            QTest::newRow(name) << text << rows;
        };
        row("empty text", u""_s, {});
        row("only line ends", u"\r\n\n\r"_s, {});
        row("last row without line end", u"a,b\nc,d"_s, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}});
        row("byte-order mark dropped once", u"\uFEFFname,url\n\uFEFFx"_s,
            {{u"name"_s, u"url"_s}, {u"\uFEFFx"_s}});
        row("blanks kept", u" a , b \n"_s, {{u" a "_s, u" b "_s}});
        row("quoted comma, doubled quote, CRLF kept", u"\"x,\"\"y\"\"\r\nz\",2\r\n"_s,
            {{u"x,\"y\"\r\nz"_s, u"2"_s}});
        row("LF and lone CR kept inside quotes", u"\"a\nb\rc\""_s, {{u"a\nb\rc"_s}});
        row("quote opens mid-field", u"ab\"c,d\"e,f"_s, {{u"abc,de"_s, u"f"_s}});
        row("text after closing quote continues", u"\"ab\"cd"_s, {{u"abcd"_s}});
        row("quote at the very end closes", u"a,\"b\""_s, {{u"a"_s, u"b"_s}});
        row("doubled quote outside quotes is an empty quoted part", u"a\"\"b"_s, {{u"ab"_s}});
        row("CR line ends", u"a\rb\rc"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
        row("mixed line ends", u"a\r\nb\nc\r"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
        row("CR CR is a blank line", u"a\r\rb"_s, {{u"a"_s}, {u"b"_s}});
        row("LF CR is two line ends", u"a\n\rb"_s, {{u"a"_s}, {u"b"_s}});
        row("blank lines", u"a\n\n\nb\n\n"_s, {{u"a"_s}, {u"b"_s}});
        row("line of an empty quoted field", u"a\n\"\"\nb"_s, {{u"a"_s}, {u"b"_s}});
        row("trailing comma", u"a,b,\nc"_s, {{u"a"_s, u"b"_s, u""_s}, {u"c"_s}});
        row("trailing comma at end of text", u"a,"_s, {{u"a"_s, u""_s}});
        row("lone comma", u","_s, {{u""_s, u""_s}});
        row("unclosed quote takes the rest", u"a,\"b\r\nc,d\n"_s, {{u"a"_s, u"b\r\nc,d\n"_s}});
        row("lone quote", u"\""_s, {});
        row("ragged rows", u"a,b,c\nd\n"_s, {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}});
        row("outside the basic plane", u"😀,\"𝄞\"\n"_s, {{u"😀"_s, u"𝄞"_s}});
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(parseCsv(text), rows);
    }
};

QTEST_GUILESS_MAIN(TestImporter)
#include "test_importer.moc"
