// The program without its network module, which this test's build leaves out of reach: the
// breach check and the update check fail as they do offline, and nothing is sent.
#include "await_task.h"
#include "core/app_info.h"
#include "core/breach.h"
#include "loopback_http_server.h"

#include <QTest>

using sepal::NetworkError;
using sepal::test::awaitTask;
using Server = sepal::test::LoopbackHttpServer;

class TestNetworkModuleMissing : public QObject {
    Q_OBJECT
private slots:
    void theBreachCheckFailsNamingTheModule() {
        Server server;
        server.respondWith({200, "0018A45C4D1DEF81644B54AB7F969B88D65:3\r\n"});
        sepal::BreachLookup lookup(server.baseUrl());
        // The second request meets the same failure: a missing module is looked for once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString failure;
            try {
                awaitTask(lookup.pwnedCount(QStringLiteral("correct horse")));
            } catch (const NetworkError &error) {
                failure = QString::fromUtf8(error.what());
            }
            QVERIFY2(failure.contains(QStringLiteral("network module")) &&
                         failure.contains(QStringLiteral("sepal-net")),
                     qPrintable(failure));
        }
        QVERIFY(server.requests().isEmpty());
    }

    void theUpdateCheckFindsNoUpdate() {
        Server server;
        server.respondWith({200, R"({"version":"9.0.0"})"});
        QCOMPARE(awaitTask(sepal::checkForUpdate(server.baseUrl())), std::nullopt);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNetworkModuleMissing)
#include "test_network_module_missing.moc"
