/*
 * Runs BreachLookup against a loopback HTTP server and checks what it sends, how it reads a range
 * answer and when it gives up. A test scripts the server's answer, then calls lookUp for the count
 * or failureOf for the text of the NetworkError. Both build a fresh BreachLookup from the server's
 * address, so the stall and time limits can differ from test to test. The server's recorded
 * requests then show what was sent and that nothing was asked twice.
 */
#include "await_task.h"
#include "core/breach.h"
#include "loopback_http_server.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using sepal::BreachLookup;
using sepal::NetworkError;
using sepal::test::awaitTask;
using Server = sepal::test::LoopbackHttpServer;
using sepal::test::headersOf;
using sepal::test::neutralHeaders;

namespace {

const QString password = QStringLiteral("correct horse");

// toHex gives lower-case digits, while the range lines use upper case. The result has 40
// characters: 5 for the request and 35 to look for in the answer.
QByteArray sha1Hex(const QString &text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

QByteArray suffixOf(const QString &text) {
    return sha1Hex(text).sliced(5);
}

// A range answer: some unrelated suffixes around the given lines, then padding.
QByteArray rangeBody(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\r\n") {
    QList<QByteArray> all{"0018A45C4D1DEF81644B54AB7F969B88D65:3",
                          "00D4F6E8FA6EECAD2A3AA415EEC418D38EC:2"};
    all.append(lines);
    all.append("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:0");
    // join only puts line ends between lines, so the last one is added here. A test that wants an
    // unterminated last line appends it to the result.
    return all.join(lineEnd) + lineEnd;
}

int lookUp(Server &server, const QString &text, std::chrono::milliseconds stall = 30s,
           std::chrono::milliseconds limit = 60s) {
    BreachLookup lookup(server.baseUrl(), stall, limit);
    return awaitTask(lookup.pwnedCount(text));
}

QString failureOf(Server &server, std::chrono::milliseconds stall = 30s,
                  std::chrono::milliseconds limit = 60s) {
    // Only NetworkError becomes text; an exception of another type leaves this helper and is not
    // taken for an expected failure.
    try {
        lookUp(server, password, stall, limit);
    } catch (const NetworkError &error) {
        return QString::fromStdString(error.what());
    }
    // Stands for a lookup that succeeded, so tests that accept any message compare against this
    // text.
    return QStringLiteral("no failure");
}

} // namespace

class TestBreach : public QObject {
    Q_OBJECT
private slots:
    void readsTheCountOfTheMatchingLine_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        const QByteArray suffix = suffixOf(password);
        QTest::newRow("listed, CRLF") << rangeBody({suffix + ":5331"}) << 5331;
        QTest::newRow("listed, LF") << rangeBody({suffix + ":12"}, "\n") << 12;
        QTest::newRow("listed, CR") << rangeBody({suffix + ":12"}, "\r") << 12;
        // The + binds tighter than <<, so the body and the extra line form one column value.
        QTest::newRow("last line without end") << rangeBody({}) + suffix + ":7" << 7;
        QTest::newRow("blanks around the count") << rangeBody({suffix + ": 42 "}) << 42;
        QTest::newRow("padding line") << rangeBody({suffix + ":0"}) << 0;
        QTest::newRow("not listed") << rangeBody({}) << 0;
        // The match is case-sensitive: the same suffix in lower case counts as not listed.
        QTest::newRow("lower-case suffix") << rangeBody({suffix.toLower() + ":9"}) << 0;
        // A line with a second colon is passed over and does not fail the lookup, unlike an
        // unreadable count.
        QTest::newRow("three parts skipped") << rangeBody({suffix + ":9:1"}) << 0;
        QTest::newRow("empty body") << QByteArray() << 0;
    }

    void readsTheCountOfTheMatchingLine() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        Server server;
        server.respondWith({200, body});
        QCOMPARE(lookUp(server, password), count);
    }

    void onlyThePrefixLeaves() {
        Server server;
        server.respondWith({200, rangeBody({})});
        lookUp(server, password);
        QCOMPARE(server.requests().size(), 1);
        const Server::Request &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, "/range/" + sha1Hex(password).first(5));
        QCOMPARE(request.header("Add-Padding"), QByteArray("true"));
        QCOMPARE(request.header("User-Agent"), QByteArray("sepal-windows"));
        // Neither the password nor any more of its hash is in what was sent.
        const QByteArray suffix = suffixOf(password);
        for (const auto &[name, value] : request.headers) {
            // Eight characters of the suffix are enough to notice a partial leak, which a search
            // for all 35 would miss.
            QVERIFY(!value.contains(suffix.first(8)) && !value.contains(password.toUtf8()));
            QVERIFY(!name.contains(suffix.first(8)));
        }
        QVERIFY(!request.requestLine.contains(suffix.first(8)));
    }

    void anUnexpectedStatusFails() {
        Server server;
        server.respondWith({429, "Rate limit exceeded"});
        QCOMPARE(failureOf(server), QStringLiteral("HTTP 429"));
    }

    void anUnreadableCountFails_data() {
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("letters") << QByteArray("12a");
        QTest::newRow("signed") << QByteArray("+12");
        QTest::newRow("empty") << QByteArray("");
        // Eleven digits exceed the int that the count is returned in, whose largest value is
        // 2147483647.
        QTest::newRow("too large") << QByteArray("99999999999");
    }

    void anUnreadableCountFails() {
        QFETCH(QByteArray, count);
        Server server;
        server.respondWith({200, rangeBody({suffixOf(password) + ':' + count})});
        QVERIFY(failureOf(server) != QStringLiteral("no failure"));
    }

    void aClosedPortFails() {
        // Listening briefly lets the system pick a free port; once closed, nothing answers there
        // and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        BreachLookup lookup(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(lookup.pwnedCount(password)));
    }

    void aStalledAnswerTimesOut() {
        Server server;
        Server::Response stalled;
        stalled.stall = true;
        server.respondWith(stalled);
        // The overall limit stays at 60 s here, so it is the 300 ms stall limit that has to end
        // the wait.
        QVERIFY(failureOf(server, 300ms) != QStringLiteral("no failure"));
        QCOMPARE(server.requests().size(), 1);
    }

    void aSlowButSteadyAnswerIsNoStall() {
        Server server;
        Server::Response slow{200, rangeBody({suffixOf(password) + ":8"})};
        slow.pieceSize = 10;
        slow.pieceDelay = 60ms; // about 16 pieces, far longer in all than the stall limit
        server.respondWith(slow);
        // Sixteen pieces at 60 ms take about 960 ms, well past 400 ms, yet no single gap comes
        // near it. The stall limit must therefore restart with each piece that arrives.
        QCOMPARE(lookUp(server, password, 400ms), 8);
    }

    void aTrickleCannotOutlastTheTimeLimit() {
        Server server;
        Server::Response trickle{200, rangeBody({suffixOf(password) + ":8"})};
        trickle.pieceSize = 4;
        trickle.pieceDelay = 40ms; // never silent for long, but about 2 s in all
        server.respondWith(trickle);
        // The 40 ms gaps never reach the 400 ms stall limit, so only the 500 ms overall limit can
        // fire, and the exact message tells the two apart.
        QCOMPARE(failureOf(server, 400ms, 500ms), QStringLiteral("The request took too long"));
    }

    void aRedirectIsNotFollowed() {
        Server server;
        server.setHandler([&server](const Server::Request &request) -> Server::Response {
            if (request.target.startsWith("/elsewhere"))
                return {200, rangeBody({suffixOf(password) + ":8"})};
            // The target is on the same server and lists the password, so following the redirect
            // would show up both as a count of 8 and as a second request.
            return {
                302, {}, "text/plain", {{"Location", server.baseUrl().toUtf8() + "/elsewhere"}}};
        });
        QCOMPARE(failureOf(server), QStringLiteral("HTTP 302"));
        QCOMPARE(server.requests().size(), 1);
    }

    void theAnswerSizeIsCapped_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("read");
        // A padded answer has 800 to 1,000 lines; a busy prefix may list more.
        QTest::newRow("padded") << 1000 << true;
        QTest::newRow("a busy prefix") << 2500 << true;
        // A line takes 39 bytes with its CRLF, so 2500 lines are about 97,500 bytes and must pass,
        // while 8000 lines are about 312,000 and must not. The cap has to stay between the two.
        QTest::newRow("far beyond any range") << 8000 << false;
    }

    void theAnswerSizeIsCapped() {
        QFETCH(int, lines);
        QFETCH(bool, read);
        QList<QByteArray> padding;
        // Each number is filled up to 35 characters with 'A', so 42 becomes 33 times 'A' and then
        // 42. The suffixes are distinct and as long as real ones.
        for (int i = 0; i < lines; ++i)
            padding.append(QByteArray::number(i).rightJustified(35, 'A') + ":0");
        // The wanted line comes after all the padding, so an answer cut short would lose it.
        padding.append(suffixOf(password) + ":8");
        Server server;
        server.respondWith({200, rangeBody(padding)});
        if (read)
            QCOMPARE(lookUp(server, password), 8);
        else
            QCOMPARE(failureOf(server), QStringLiteral("The answer is too large"));
    }

    void sendsOnlyItsOwnHeaders() {
        Server server;
        server.respondWith({200, rangeBody({})});
        QCOMPARE(lookUp(server, password), 0);
        QCOMPARE(server.requests().size(), 1);
        // Compares the headers as a whole, so an additional one fails too; onlyThePrefixLeaves
        // looks up single names.
        QCOMPARE(headersOf(server.requests().first()),
                 neutralHeaders({{"Add-Padding", "true"}, {"User-Agent", "sepal-windows"}}));
    }
};

QTEST_GUILESS_MAIN(TestBreach)
#include "test_breach.moc"
