/*
 * Tests the update check at three levels: the comparison of version strings, the parsing of a
 * feed, and the whole request against a small HTTP server on the loopback address. Most network
 * tests follow one path: they give a fresh server its response, start checkForUpdate with that
 * server's base URL, run the task to its end with awaitTask, and compare the result. A failure is
 * expected to come back as an empty optional, not as an exception. Where the request itself
 * matters, the server's record of what it received is read after the task has ended.
 */
#include "await_task.h"
#include "core/app_info.h"
#include "loopback_http_server.h"

#include <QTest>

using namespace std::chrono_literals;
using sepal::checkForUpdate;
using sepal::isNewer;
using sepal::readUpdateFeed;
using sepal::updateFeedKey;
using Server = sepal::test::LoopbackHttpServer;
using sepal::test::headersOf;
using sepal::test::neutralHeaders;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is no test itself: it
// fills the table for the slot of the same name, which then runs once per row. Renaming one
// without the other cuts a test off from its rows.
class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // The rows of readsTheFeed lean on this value, because checkForUpdate is given no current
    // version there. Once the program is at 1.0.1, for instance, a feed with "1.0.1" is no longer
    // an update, so those rows have to move along with this line.
    void theProgramsVersion() { QCOMPARE(sepal::programVersion(), QStringLiteral("1.0.0+1")); }

    void comparesVersionsNumerically_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // The rows below give plain string literals for the QString columns, which QTest turns
        // into QString by itself.
        QTest::newRow("patch") << "1.0.1"
                               << "1.0.0" << true;
        // What follows the plus sign has no say: 1.0.0+7 is the same release as 1.0.0.
        QTest::newRow("build number") << "1.0.0+7"
                                      << "1.0.0" << false;
        // Tells numbers from text: 10 is more than 9, while a comparison by characters would put
        // "1.10.0" before "1.9.9".
        QTest::newRow("numeric minor") << "1.10.0"
                                       << "1.9.9" << true;
        QTest::newRow("major only") << "2"
                                    << "1.9.9" << true;
        // A part left out is no difference, so 1.2 is not newer than 1.2.0.
        QTest::newRow("missing patch") << "1.2"
                                       << "1.2.0" << false;
        // Neither an extra fourth number nor a part that isn't a number may announce an update;
        // both give false instead of an error.
        QTest::newRow("fourth number") << "1.2.3.4"
                                       << "1.2.3" << false;
        QTest::newRow("not a number") << "1.x.0"
                                      << "1.0.0" << false;
        QTest::newRow("older") << "0.9.9"
                               << "1.0.0" << false;
        QTest::newRow("equal") << "1.0.0"
                               << "1.0.0+1" << false;
        // The major number settles it: 2 against 1, although the later parts 0.0 are far below
        // 99.99. The next row is the reverse case.
        QTest::newRow("first difference decides") << "2.0.0"
                                                  << "1.99.99" << true;
        QTest::newRow("lower major") << "1.99.0"
                                     << "2.0.0" << false;
        QTest::newRow("build number of current") << "1.0.1"
                                                 << "1.0.0+99" << true;
    }

    void comparesVersionsNumerically() {
        QFETCH(QString, feed);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(isNewer(feed, current), newer);
    }

    // The feed column is a QByteArray, so its literals are wrapped: QTest would store a bare
    // literal as a QString, which doesn't fit the column's type.
    void readsTheFeed_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("version"); // empty: no update
        QTest::addColumn<QString>("url");     // empty: the maker's download page
        // The key comes from updateFeedKey(), so the row holds on whichever platform the test
        // runs. The unknown member "other" must not spoil the feed.
        QTest::newRow("newer, with the address for this platform")
            << "{\"version\":\"1.2.0+5\",\"" + updateFeedKey().toUtf8() +
                   "\":\"https://dl.example/sepal.pkg\",\"notes\":\"Fixes\",\"other\":[1]}"
            << "1.2.0+5"
            << "https://dl.example/sepal.pkg";
        QTest::newRow("newer, without windows") << QByteArray("{\"version\":\"1.0.1\"}") << "1.0.1"
                                                << "";
        // A null counts as absent, for the address as for the notes: the update is still reported
        // and the address falls back.
        QTest::newRow("newer, windows null")
            << QByteArray("{\"version\":\"1.0.1\",\"windows\":null,\"notes\":null}") << "1.0.1"
            << "";
        QTest::newRow("same version") << QByteArray("{\"version\":\"1.0.0+9\"}") << ""
                                      << "";
        QTest::newRow("version a number") << QByteArray("{\"version\":2}") << ""
                                          << "";
        QTest::newRow("no version") << QByteArray("{\"windows\":\"https://x.example\"}") << ""
                                    << "";
        // A member of the wrong type refuses the whole feed. 2.0.0 would be newer, yet a number or
        // an object as notes, or a number as address, gives no update at all.
        QTest::newRow("notes a number") << QByteArray("{\"version\":\"2.0.0\",\"notes\":5}") << ""
                                        << "";
        QTest::newRow("notes an object") << QByteArray("{\"version\":\"2.0.0\",\"notes\":{}}") << ""
                                         << "";
        QTest::newRow("windows a number")
            << QByteArray("{\"version\":\"2.0.0\",\"windows\":1}") << ""
            << "";
        QTest::newRow("an array") << QByteArray("[\"1.0.1\"]") << ""
                                  << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << ""
                                  << "";
    }

    void readsTheFeed() {
        QFETCH(QByteArray, feed);
        QFETCH(QString, version);
        QFETCH(QString, url);
        Server server;
        server.respondWith({200, feed, "application/json"});
        const auto result = sepal::test::awaitTask(checkForUpdate(server.baseUrl()));
        // An empty version in the row stands for no update, so this compares presence first; the
        // fields are looked at only where there is a result.
        QCOMPARE(result.has_value(), !version.isEmpty());
        if (result) {
            QCOMPARE(result->version, version);
            QCOMPARE(result->downloadUrl,
                     url.isEmpty() ? server.baseUrl() + QStringLiteral("/#download") : url);
        }
        // The check is a single request for /latest.json below the base URL, also when the feed
        // turns out to be unusable.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/latest.json"));
        QCOMPARE(server.requests().first().header("User-Agent"), QByteArray("sepal"));
    }

    // Each build leads to its own download; without one for it, to the maker's download page.
    void downloadAddressFollowsThePlatform_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("platformKey");
        QTest::addColumn<QString>("url");
        const QByteArray both =
            "{\"version\":\"2.0.0\",\"windows\":\"https://dl.example/sepal.exe\","
            "\"linux\":\"https://dl.example/linux\"}";
        QTest::newRow("windows, both given") << both << "windows"
                                             << "https://dl.example/sepal.exe";
        QTest::newRow("linux, both given") << both << "linux"
                                           << "https://dl.example/linux";
        QTest::newRow("linux, only windows given")
            << QByteArray("{\"version\":\"2.0.0\",\"windows\":\"https://dl.example/sepal.exe\"}")
            << "linux"
            << "https://maker.example/#download";
        QTest::newRow("windows, only linux given")
            << QByteArray("{\"version\":\"2.0.0\",\"linux\":\"https://dl.example/linux\"}")
            << "windows"
            << "https://maker.example/#download";
    }
    // Calls readUpdateFeed directly, without a server, because the platform key is a parameter
    // there. That way the windows and linux rows both run on any machine, and the current version
    // 1.0.0 is fixed here and not taken from the program.
    void downloadAddressFollowsThePlatform() {
        QFETCH(QByteArray, feed);
        QFETCH(QString, platformKey);
        QFETCH(QString, url);
        const auto update = readUpdateFeed(feed, QStringLiteral("1.0.0"),
                                           QStringLiteral("https://maker.example"), platformKey);
        QVERIFY(update);
        QCOMPARE(update->downloadUrl, url);
    }

    // An address that isn't https costs the feed its address, not the update: 3.0.0 is still
    // reported, with the download page in its place. Plain http is turned down like file, custom
    // schemes and relative addresses.
    void onlyAWebAddressIsOffered_data() {
        QTest::addColumn<QString>("windows");
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe";
        QTest::newRow("custom scheme") << "ms-settings:privacy";
        QTest::newRow("relative") << "download.exe";
        QTest::newRow("plain http") << "http://dl.example/sepal.exe";
    }

    void onlyAWebAddressIsOffered() {
        QFETCH(QString, windows);
        Server server;
        const QByteArray feed = "{\"version\":\"3.0.0\",\"" + updateFeedKey().toUtf8() + "\":\"" +
                                windows.toUtf8() + "\"}";
        server.respondWith({200, feed, "application/json"});
        const auto result = sepal::test::awaitTask(checkForUpdate(server.baseUrl()));
        QVERIFY(result);
        QCOMPARE(result->downloadUrl, server.baseUrl() + QStringLiteral("/#download"));
    }

    // The scheme is matched without regard to case, and the address comes back normalized: "hTtps"
    // in the feed is "https" in the result.
    void aWebAddressIsOfferedInItsNormalForm() {
        Server server;
        const QByteArray feed = "{\"version\":\"3.0.0\",\"" + updateFeedKey().toUtf8() +
                                "\":\"hTtps://dl.example/sepal.exe\"}";
        server.respondWith({200, feed, "application/json"});
        const auto result = sepal::test::awaitTask(checkForUpdate(server.baseUrl()));
        QVERIFY(result);
        QCOMPARE(result->downloadUrl, QStringLiteral("https://dl.example/sepal.exe"));
    }

    void failuresGiveNone_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("not found") << 404 << 0;
        QTest::newRow("server error") << 500 << 0;
        QTest::newRow("slower than the limit") << 200 << 1500;
    }

    // The body would be a valid, newer feed in each row, so what gives none is the status or the
    // delay. The third row answers after 1500 ms against a limit of 300 ms.
    void failuresGiveNone() {
        QFETCH(int, status);
        QFETCH(int, delayMs);
        Server server;
        Server::Response response{status, "{\"version\":\"9.0.0\"}"};
        response.delay = std::chrono::milliseconds(delayMs);
        server.respondWith(response);
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(server.baseUrl(), 300ms)), std::nullopt);
    }

    void aBodyTrickledPastTheLimitGivesNone() {
        Server server;
        Server::Response response{200, "{\"version\":\"9.0.0\"}"};
        // The 19 bytes go out in ten pieces, with nine pauses of 50 ms between them, 450 ms at the
        // least. No single pause comes near the limit of 300 ms, so this passes only if the limit
        // covers the whole exchange and not just the silence between pieces.
        response.pieceSize = 2;
        response.pieceDelay = 50ms;
        server.respondWith(response);
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(server.baseUrl(), 300ms)), std::nullopt);
    }

    void aRedirectGivesNone() {
        Server server;
        // The target of the redirect would serve a newer version. None as the result, together
        // with a single recorded request, shows that the redirect is not followed.
        server.setHandler([&server](const Server::Request &request) -> Server::Response {
            if (request.target == "/moved.json")
                return {200, "{\"version\":\"9.0.0\"}", "application/json"};
            return {
                302, {}, "text/plain", {{"Location", server.baseUrl().toUtf8() + "/moved.json"}}};
        });
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(server.baseUrl())), std::nullopt);
        QCOMPARE(server.requests().size(), 1);
    }

    void theFeedSizeIsCapped_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("read");
        // The body has exactly maxFeedBytes bytes here, so the cap itself is still allowed; one
        // byte more is refused.
        QTest::newRow("just under the cap") << int(sepal::maxFeedBytes) << true;
        QTest::newRow("just over the cap") << int(sepal::maxFeedBytes) + 1 << false;
        QTest::newRow("16 MiB") << 16 * 1024 * 1024 << false;
    }

    void theFeedSizeIsCapped() {
        QFETCH(int, size);
        QFETCH(bool, read);
        QByteArray feed = "{\"version\":\"9.0.0\"}";
        // JSON allows spaces after the value, so the padded feed stays valid at any length and
        // size alone decides. The 19 bytes of the object are taken off first, which makes the
        // total exactly `size`.
        feed.append(QByteArray(size - feed.size(), ' '));
        Server server;
        server.respondWith({200, feed, "application/json"});
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(server.baseUrl())).has_value(), read);
    }

    void sendsOnlyItsOwnHeaders() {
        Server server;
        // 0.1.0 is older than the program, so the result is empty although the request succeeds;
        // the headers are what this test is about.
        server.respondWith({200, "{\"version\":\"0.1.0\"}", "application/json"});
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(server.baseUrl())), std::nullopt);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(headersOf(server.requests().first()), neutralHeaders({{"User-Agent", "sepal"}}));
    }

    // A timer may fire up to 5 % early; an answer at 95 % of the limit must still count.
    void anAnswerJustInsideTheLimitCounts() {
        Server server;
        Server::Response late{200, "{\"version\":\"9.0.0\"}", "application/json"};
        // 95 % of 3000 ms is 2850 ms, which leaves 150 ms for the connection and the parsing.
        late.delay = 2850ms;
        server.respondWith(late);
        const auto result = sepal::test::awaitTask(checkForUpdate(server.baseUrl(), 3000ms));
        QVERIFY(result);
        QCOMPARE(result->version, QStringLiteral("9.0.0"));
    }

    void noServerGivesNone() {
        // Relies on nothing listening on port 1 of the loopback address, so that the connection
        // fails.
        QCOMPARE(sepal::test::awaitTask(checkForUpdate(QStringLiteral("http://127.0.0.1:1"))),
                 std::nullopt);
    }
};

// Makes a main with a QCoreApplication, which gives the tests an event loop without a display. The
// .moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
