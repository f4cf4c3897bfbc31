// Stored times are local wall-clock times: they must agree with the system's local time in zones
// with daylight saving time, also at and around the changes, and from several threads at once.
#include "core/date_time.h"
#include "core/zone_offsets.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <thread>
#include <vector>

using namespace sepal;

namespace {

#ifdef Q_OS_WIN
// Windows has one zone for the whole system, which no variable changes for one process: the
// conversions take the zone from the test, and the expected texts come from Qt's zone.
QTimeZone testZone;

// The zone is kept in testZone as well as handed to the conversions, so that systemText takes its
// expected texts from the same zone.
void useZone(const QByteArray &zone) {
    testZone = QTimeZone(zone);
    QVERIFY(testZone.isValid());
    ZoneOffsets::useLocal(testZone);
}

void reloadZone() {
    ZoneOffsets::useLocal(testZone);
}

QString systemText(const DateTime &value) {
    return QDateTime::fromMSecsSinceEpoch(value.toQDateTime().toMSecsSinceEpoch(), testZone)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
#else
// The order matters: TZ is set, tzset makes the C library read it, and the offsets are reloaded
// last, when the new zone is in force.
void useZone(const QByteArray &zone) {
    qputenv("TZ", zone);
    tzset();
    ZoneOffsets::reloadLocal();
}

void reloadZone() {
    ZoneOffsets::reloadLocal();
}

// Qt formats the time here, which makes the text a witness independent of toText. The format ends
// at milliseconds.
QString systemText(const DateTime &value) {
    return value.toQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
#endif

// The added Z makes the text UTC whatever zone is set. The result is used unchecked, so the text
// passed must be readable.
DateTime utc(const char *text) {
    return *DateTime::fromText(QString::fromLatin1(text) + u'Z');
}

// Sydney lies in the southern hemisphere, where summer time ends in April and starts in October,
// the reverse of Berlin and New York. UTC has no changes at all.
void addZoneRows() {
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "UTC"})
        QTest::newRow(zone) << QByteArray(zone);
}

} // namespace

class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheSystemsLocalTime_data() { addZoneRows(); }
    void agreesWithTheSystemsLocalTime() {
        QFETCH(QByteArray, zone);
        useZone(zone);
        // 2024 is a leap year: 366 x 24 x 60 = 527040 minutes, which at steps of 7 makes 75292
        // instants. The second loop runs 1229760 hours from 1950, into the year 2090; a step of 61
        // hours shifts the time of day by 13 hours, so every hour of the day comes up.
        std::vector<DateTime> instants;
        // Every 7 minutes through 2024, which holds both changes of each zone ...
        for (qint64 minute = 0; minute < 366 * 24 * 60; minute += 7)
            instants.push_back(utc("2024-01-01T00:00:13.250").addUsecs(minute * 60'000'000));
        // ... and a sample of earlier rules and of the years after the zone file's last listed
        // change, which follow from the zone's rule.
        for (qint64 hour = 0; hour < 140LL * 366 * 24; hour += 61)
            instants.push_back(utc("1950-01-01T00:30:00.000").addUsecs(hour * usecsPerHour));
        for (const DateTime &instant : instants) {
            const QString expected = systemText(instant);
            QCOMPARE(instant.toText(), expected);
            const auto back = DateTime::fromText(expected);
            QVERIFY(back);
            // In a repeated hour two instants share a text, so only the text must come back.
            QCOMPARE(back->toText(), expected);
        }
    }

    // Wall-clock texts at the changes, read and written again.
    void changesOfOffset_data() {
        // text is read in the zone, instant is the UTC time it must mean, and written is what
        // toText gives back. text and written name different hours just in the rows for skipped
        // hours.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("written");
        const auto row = [](const char *name, const char *zone, const char *text,
                            const char *instant, const char *written) {
            QTest::newRow(name) << QByteArray(zone) << QString::fromLatin1(text)
                                << QString::fromLatin1(instant) << QString::fromLatin1(written);
        };
        row("Berlin, last second of winter time", "Europe/Berlin", "2024-03-31T01:59:59",
            "2024-03-31T00:59:59", "2024-03-31T01:59:59.000");
        // 02:30 does not exist that night. Read with the winter offset of +1 it is 01:30 UTC,
        // which is past the change at 01:00 UTC and therefore shows as 03:30 at +2.
        row("Berlin, skipped hour reads forward", "Europe/Berlin", "2024-03-31T02:30:00",
            "2024-03-31T01:30:00", "2024-03-31T03:30:00.000");
        row("Berlin, first second of summer time", "Europe/Berlin", "2024-03-31T03:00:00",
            "2024-03-31T01:00:00", "2024-03-31T03:00:00.000");
        // 02:30 comes twice: at +2, which is 00:30 UTC, and an hour later at +1, which is 01:30
        // UTC. The first is taken.
        row("Berlin, repeated hour reads the earlier", "Europe/Berlin", "2024-10-27T02:30:00",
            "2024-10-27T00:30:00", "2024-10-27T02:30:00.000");
        row("Berlin, after the repeated hour", "Europe/Berlin", "2024-10-27T03:00:00",
            "2024-10-27T02:00:00", "2024-10-27T03:00:00.000");
        row("New York, skipped hour reads forward", "America/New_York", "2024-03-10T02:30:00",
            "2024-03-10T07:30:00", "2024-03-10T03:30:00.000");
        row("New York, repeated hour reads the earlier", "America/New_York",
            "2024-11-03T01:30:00.5", "2024-11-03T05:30:00.5", "2024-11-03T01:30:00.500");
        // 02:00 comes once, at -5, because the clocks go back from 02:00 to 01:00 before it is
        // reached.
        row("New York, after the repeated hour", "America/New_York", "2024-11-03T02:00:00",
            "2024-11-03T07:00:00", "2024-11-03T02:00:00.000");
        row("New York, after the file's last listed year", "America/New_York",
            "2050-07-01T12:00:00", "2050-07-01T16:00:00", "2050-07-01T12:00:00.000");
        // At the offset before the change, +10, 02:30 is 16:30 UTC of the day before; the change
        // was at 16:00 UTC, so it shows at +11.
        row("Sydney, skipped hour in October", "Australia/Sydney", "2024-10-06T02:30:00",
            "2024-10-05T16:30:00", "2024-10-06T03:30:00.000");
        row("Sydney, repeated hour in April", "Australia/Sydney", "2024-04-07T02:30:00",
            "2024-04-06T15:30:00", "2024-04-07T02:30:00.000");
    }
    void changesOfOffset() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QString, instant);
        QFETCH(QString, written);
        useZone(zone);
        const auto value = DateTime::fromText(text);
        QVERIFY(value);
        // The instants are compared as well as the texts, since a reading that took the later of
        // two repeated hours would still write the same text.
        QCOMPARE(value->usecsSinceEpoch(), DateTime::fromText(instant + u'Z')->usecsSinceEpoch());
        QCOMPARE(value->toText(), written);
        // systemText has no microseconds; 23 is the length of its form, 10 for the date, 1 for the
        // T and 12 for the time.
        QCOMPARE(systemText(*value), written.left(23));
    }

    void bothInstantsOfARepeatedHourShowTheSameText() {
        useZone("Europe/Berlin");
        QCOMPARE(utc("2024-10-27T00:30:00").toText(), QStringLiteral("2024-10-27T02:30:00.000"));
        QCOMPARE(utc("2024-10-27T01:30:00").toText(), QStringLiteral("2024-10-27T02:30:00.000"));
    }

    // Readable and unreadable texts are mixed, because the two overloads must also agree on what
    // they refuse.
    void utf8AndUtf16TextReadAlike_data() {
        QTest::addColumn<QString>("text");
        for (const char *text : {"2024-05-06T07:08:09.010203", "2024-05-06", "2024-05-06T07:08Z",
                                 "2024-05-06T07:08:09-05:30", "2024-05-06T07:08:09+0200", "", "x",
                                 "2024-05-06T07:08:09.", "2024-05-06T07:08:09+2"})
            QTest::newRow(text) << QString::fromLatin1(text);
        // The last digit is U+0669, an Arabic-Indic nine. QChar::isDigit accepts it, so a reader
        // of UTF-16 that relied on that would take a text which the UTF-8 reader sees as two
        // non-ASCII bytes.
        QTest::newRow("non-ASCII digit") << QStringLiteral("2024-05-06T07:08:0٩");
        QTest::newRow("non-ASCII after") << QStringLiteral("2024-05-06T07:08:09é");
    }
    void utf8AndUtf16TextReadAlike() {
        QFETCH(QString, text);
        useZone("Europe/Berlin");
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(DateTime::fromText(std::string_view(utf8.constData(), std::size_t(utf8.size()))),
                 DateTime::fromText(text));
    }

    void asciiTextIsTheSameText() {
        useZone("America/New_York");
        // The second instant is 999999 microseconds before the epoch. Division that rounds toward
        // zero would put such a negative count into the wrong second.
        for (const char *instant : {"2024-07-01T12:00:00.5", "1969-12-31T23:59:59.000001"}) {
            const DateTime value = utc(instant);
            char out[DateTime::maxTextSize];
            const int length = value.writeText(out);
            QCOMPARE(QString::fromLatin1(out, length), value.toText());
        }
    }

    // Unlock reads times on a worker while the UI thread shows them, and a zone change may be
    // picked up meanwhile.
    void threadsConvertAtOnce() {
        useZone("Europe/Berlin");
        std::vector<DateTime> instants;
        for (qint64 hour = 0; hour < 20 * 366 * 24; hour += 5)
            instants.push_back(utc("2010-01-01T00:00:00").addUsecs(hour * usecsPerHour));
        // The expected texts are made on this thread before the others start, so no reload can
        // disturb them.
        std::vector<QString> expected;
        for (const DateTime &instant : instants)
            expected.push_back(instant.toText());

        // One counter per thread, all made beforehand: each thread writes its own element alone,
        // so no lock is needed and the vector never moves under them.
        std::vector<int> mismatches(4, 0);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < mismatches.size(); ++t) {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference and lives until the threads are joined.
            threads.emplace_back([&, t] {
                for (std::size_t i = 0; i < instants.size(); ++i) {
                    const auto back = DateTime::fromText(expected[i]);
                    if (!back || back->toText() != expected[i])
                        ++mismatches[t];
                }
            });
        }
        // The zone stays the same, so a reload must not change any result, even for a conversion
        // that is under way.
        for (int i = 0; i < 50; ++i)
            reloadZone();
        // Joined before the comparison, which leaves the function on failure: destroying a thread
        // that can still be joined ends the program.
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(mismatches, std::vector<int>(mismatches.size(), 0));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_date_time.moc"
