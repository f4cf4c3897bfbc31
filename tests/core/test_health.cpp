/*
 * Judges lists of made-up logins against a fixed time and compares the score, the totals and the
 * issues found for each entry. HealthReport::analyze takes an optional HealthMemo that it fills
 * and uses again on the next call. Several tests therefore judge one list, then a changed one,
 * through the same memo and expect what a judgement without a memo gives. The others pin down
 * single rules, such as when a password counts as old or reused.
 */
#include "core/health.h"

#include <QTest>

using namespace sepal;
using namespace Qt::StringLiterals;

namespace {

// Microseconds since the epoch, fixed so that the age of a password does not depend on the day the
// tests run.
const DateTime now = DateTime::fromUsecsSinceEpoch(1'750'000'000'000'000);
const DateTime recently = now.addUsecs(-usecsPerDay);
// Well past the 365 days after which a password counts as old.
const DateTime longAgo = now.addUsecs(-400 * usecsPerDay);

// The id serves as the title too, and one time is used for all three dates. A breach count left
// out differs from 0, which stands for a password checked and not found.
Entry login(const QString &id, const QString &password, DateTime changedAt = recently,
            std::optional<int> breachCount = std::nullopt) {
    Entry entry;
    entry.id = id;
    entry.title = id;
    entry.password = password;
    entry.createdAt = entry.updatedAt = entry.passwordChangedAt = changedAt;
    entry.breachCount = breachCount;
    return entry;
}

// Strong, distinct passwords for entries that must stay clean.
Entry clean(const QString &id) {
    // The same id gives the same password, so two of these in one list need different ids or they
    // count as reused.
    return login(id, u"Vq7#mPz9!vLk2@Rt-"_s + id);
}

} // namespace

class TestHealth : public QObject {
    Q_OBJECT

private slots:
    // The expected scores are the mean over the entries that have a password, each worth 100 less
    // its penalties but not below 0. The total counts those entries, and flagged counts the ones
    // with at least one issue.
    void score_data() {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("flagged");
        QTest::newRow("empty vault") << QList<Entry>{} << 100 << 0 << 0;
        // The first entry is old and has a breach count, yet without a password it is neither
        // counted nor flagged.
        QTest::newRow("only empty passwords")
            << QList<Entry>{login(u"a"_s, u""_s, longAgo, 5), login(u"b"_s, u""_s)} << 100 << 0
            << 0;
        QTest::newRow("weak and reused, penalty capped")
            << QList<Entry>{login(u"a"_s, u"abc"_s), login(u"b"_s, u"abc"_s)} << 0 << 2 << 2;
        // The first two fall to 0 and the clean one keeps 100, so 100 / 3 gives 33. Without the
        // cap, the extra issues of the first would pull the score lower.
        QTest::newRow("every issue, penalty capped")
            << QList<Entry>{login(u"a"_s, u"abc"_s, longAgo, 3), login(u"b"_s, u"abc"_s),
                            clean(u"c"_s)}
            << 33 << 3 << 2;
        // Being old alone takes 20 off.
        QTest::newRow("only old") << QList<Entry>{login(u"a"_s, u"Vq7#mPz9!vLk2@Rt"_s, longAgo)}
                                  << 80 << 1 << 1;
        // The breached entry is worth 0, so 300 / 4 gives 75.
        QTest::newRow("one of four breached")
            << QList<Entry>{login(u"a"_s, u"Vq7#mPz9!vLk2@Rt"_s, recently, 12), clean(u"b"_s),
                            clean(u"c"_s), clean(u"d"_s)}
            << 75 << 4 << 1;
        QList<Entry> eight{login(u"old"_s, u"Vq7#mPz9!vLk2@Rt"_s, longAgo)};
        for (int i = 1; i < 8; ++i)
            eight += clean(QString::number(i));
        // One old entry at 80 and seven at 100 make 780, and 780 / 8 is 97.5.
        QTest::newRow("97.5 rounds up") << eight << 98 << 8 << 1;
        QTest::newRow("93.3 rounds down")
            << QList<Entry>{login(u"old"_s, u"Vq7#mPz9!vLk2@Rt"_s, longAgo), clean(u"b"_s),
                            clean(u"c"_s)}
            << 93 << 3 << 1;
        // If the empty one counted as clean, the score would be (80 + 100) / 2 = 90 instead of 80.
        QTest::newRow("empty passwords do not count")
            << QList<Entry>{login(u"a"_s, u"Vq7#mPz9!vLk2@Rt"_s, longAgo), login(u"b"_s, u""_s)}
            << 80 << 1 << 1;
    }

    void score() {
        QFETCH(QList<Entry>, entries);
        QFETCH(int, score);
        QFETCH(int, total);
        QFETCH(int, flagged);
        const HealthReport report = HealthReport::analyze(entries, now);
        QCOMPARE(report.score(), score);
        QCOMPARE(report.total(), total);
        QCOMPARE(report.issues().size(), flagged);
        // Judged once into a memo and then from it: the same report.
        HealthMemo memo;
        for (int pass = 0; pass < 2; ++pass) {
            const HealthReport remembered = HealthReport::analyze(entries, now, &memo);
            QCOMPARE(remembered.score(), score);
            QCOMPARE(remembered.issues(), report.issues());
        }
    }

    // The memo tells an entry's changed password from the one it judged.
    void aRememberedStrengthFollowsAChangedPassword() {
        HealthMemo memo;
        const Entry weak = login(u"a"_s, u"abc"_s);
        // A copy keeps the id and the dates, so the password is all that differs and a memo going
        // by the id alone would give the old answer.
        Entry strong = weak;
        strong.password = u"Vq7#mPz9!vLk2@Rt"_s;
        // The last step also drops the second entry, so the memo has to shrink from two to one and
        // not keep what left the list.
        const QList<Entry> steps[] = {{weak, clean(u"b"_s)}, {strong, clean(u"b"_s)}, {weak}};
        const bool flagged[] = {true, false, true};
        for (int i = 0; i < 3; ++i) {
            const HealthReport report = HealthReport::analyze(steps[i], now, &memo);
            QCOMPARE(report.issuesOf(u"a"_s).contains(Issue::weak), flagged[i]);
            QCOMPARE(memo.size(), steps[i].size());
        }
    }

    // After each kind of change, a judgement through the memo of the list before agrees with one
    // made afresh: only the changed entries are judged again, and reuse follows them.
    void aRememberedJudgementFollowsEachChange_data() {
        QTest::addColumn<QList<Entry>>("before");
        QTest::addColumn<QList<Entry>>("after");
        const Entry a = clean(u"a"_s);
        const Entry b = clean(u"b"_s);
        const Entry c = clean(u"c"_s);
        // Takes the entry by value, so a, b and c stay as they are for the rows that follow.
        const auto withPassword = [](Entry entry, const QString &password) {
            entry.password = password;
            return entry;
        };
        QList<Entry> many;
        // Pads the number to two digits, giving ids from m00 to m39.
        for (int i = 0; i < 40; ++i)
            many.append(clean(u"m%1"_s.arg(i, 2, 10, QChar(u'0'))));
        QTest::newRow("password weakened")
            << QList{a, b, c} << QList{a, withPassword(b, u"abc"_s), c};
        QTest::newRow("password strengthened")
            << QList{a, withPassword(b, u"abc"_s), c} << QList{a, b, c};
        // Entry a is not touched, yet it becomes reused along with b. The next row is the reverse:
        // a stops being reused because b is gone.
        QTest::newRow("password made another's")
            << QList{a, b, c} << QList{a, withPassword(b, a.password), c};
        QTest::newRow("one of two reused removed")
            << QList{a, withPassword(b, a.password), c} << QList{a, c};
        QTest::newRow("reused password changed in one")
            << QList{a, withPassword(b, a.password), c} << QList{a, b, c};
        // The entry stays in the list but no longer counts, so the total falls from 3 to 2.
        QTest::newRow("password emptied") << QList{a, b, c} << QList{a, withPassword(b, {}), c};
        QTest::newRow("password set on an empty one")
            << QList{a, withPassword(b, {}), c} << QList{a, withPassword(b, c.password), c};
        QTest::newRow("added with a used password")
            << QList{a, c} << QList{a, withPassword(b, c.password), c};
        QTest::newRow("moved to the end") << QList{a, b, c} << QList{b, c, a};
        QTest::newRow("moved to the start") << QList{a, b, c} << QList{c, a, b};
        QTest::newRow("another entry in the same place")
            << QList{a, b, c} << QList{a, withPassword(clean(u"x"_s), a.password), c};
        // The 38 entries from m01 to m38 vanish in one gap, and m39 moves from before a to the
        // end.
        QTest::newRow("more removed than the memo looks ahead")
            << many + QList{a, withPassword(b, a.password)}
            << QList{many.first(), a, withPassword(b, a.password), many.last()};
        QTest::newRow("all removed") << QList{a, b} << QList<Entry>{};
        QTest::newRow("all new") << QList<Entry>{} << QList{withPassword(a, u"abc"_s), b};
        QTest::newRow("all new, one password reused")
            << QList<Entry>{} << QList{a, withPassword(b, a.password), c};
        // The list holds the same passwords before and after, each once, so nothing is reused, but
        // the weak one now belongs to a.
        QTest::newRow("passwords swapped")
            << QList{a, withPassword(b, u"abc"_s), c}
            << QList{withPassword(a, u"abc"_s), withPassword(b, a.password), c};
        // Only b holds the password afterwards. If its use by a were still counted, b would
        // wrongly show as reused.
        QTest::newRow("the same password moved to another entry")
            << QList{a, b, c} << QList{withPassword(a, {}), withPassword(b, a.password), c};
        // As after a lock and unlock: equal texts that share no data.
        const auto ownText = [](const QString &text) {
            // This constructor copies the characters, where copying the QString itself would share
            // them.
            return QString(text.constData(), text.size());
        };
        // a and b must still count as reused although their texts no longer share data, so
        // equality has to go by content. Only c really changes, from strong to weak.
        QTest::newRow("the same passwords in texts of their own")
            << QList{a, withPassword(b, a.password), c}
            << QList{withPassword(a, ownText(a.password)), withPassword(b, ownText(a.password)),
                     withPassword(c, ownText(u"abc"_s))};
    }

    void aRememberedJudgementFollowsEachChange() {
        QFETCH(QList<Entry>, before);
        QFETCH(QList<Entry>, after);
        HealthMemo memo;
        // Called only to fill the memo; the report is dropped.
        HealthReport::analyze(before, now, &memo);
        const HealthReport remembered = HealthReport::analyze(after, now, &memo);
        const HealthReport fresh = HealthReport::analyze(after, now);
        QCOMPARE(remembered.issues(), fresh.issues());
        QCOMPARE(remembered.score(), fresh.score());
        QCOMPARE(remembered.total(), fresh.total());
        for (const Issue issue : {Issue::weak, Issue::reused, Issue::old, Issue::breached})
            QCOMPARE(remembered.count(issue), fresh.count(issue));
        // The memo keeps one record for each entry of the latest list, those with an empty
        // password included.
        QCOMPARE(memo.size(), after.size());
        // Judged back again, the memo still agrees.
        QCOMPARE(HealthReport::analyze(before, now, &memo).issues(),
                 HealthReport::analyze(before, now).issues());
    }

    // "weak" and "everything" share a password, and so do "same1" and "same2". "otherCase" differs
    // from these two only in its capitals and is not reused, and a breach count of 0 raises no
    // issue.
    void issuesPerEntry() {
        const QList<Entry> entries{
            login(u"weak"_s, u"kopi"_s),
            login(u"same1"_s, u"Kopi-Susu-Manis-42"_s),
            clean(u"clean"_s),
            login(u"same2"_s, u"Kopi-Susu-Manis-42"_s),
            login(u"otherCase"_s, u"kopi-susu-manis-42"_s),
            login(u"breached"_s, u"Vq7#mPz9!vLk2@Rt"_s, recently, 1),
            login(u"notBreached"_s, u"Vq7#mPz9!vLk2@Rt-0"_s, recently, 0),
            login(u"everything"_s, u"kopi"_s, longAgo, 2),
        };
        const HealthReport report = HealthReport::analyze(entries, now);
        // Only flagged entries appear in the report, in the order of the list.
        const QList<std::pair<QString, IssueSet>> expected{
            {u"weak"_s, {Issue::weak, Issue::reused}},
            {u"same1"_s, {Issue::reused}},
            {u"same2"_s, {Issue::reused}},
            {u"breached"_s, {Issue::breached}},
            {u"everything"_s, {Issue::weak, Issue::reused, Issue::old, Issue::breached}},
        };
        // Checked first, because the loop below reads the report by the places of the expected
        // list.
        QCOMPARE(report.issues().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(report.issues()[i].first, expected[i].first);
            QCOMPARE(report.issues()[i].second.toList(), expected[i].second.toList());
            QCOMPARE(report.issuesOf(expected[i].first).toList(), expected[i].second.toList());
        }
        QVERIFY(report.issuesOf(u"clean"_s).isEmpty());
        QVERIFY(report.issuesOf(u"otherCase"_s).isEmpty());
        // An id that is not in the list gives an empty set, not an error.
        QVERIFY(report.issuesOf(u"unknown"_s).isEmpty());
        // One entry judged alone agrees with the whole vault's judgement.
        for (const Entry &entry : entries)
            QCOMPARE(HealthReport::issuesOfEntry(entries, entry, now).toList(),
                     report.issuesOf(entry.id).toList());
        // This entry is not in the list, and its empty password gives it no issues.
        QVERIFY(HealthReport::issuesOfEntry(entries, login(u"blank"_s, {}), now).isEmpty());
        QCOMPARE(report.count(Issue::weak), 2);
        // Both pairs count in full: "weak" with "everything", and "same1" with "same2".
        QCOMPARE(report.count(Issue::reused), 4);
        QCOMPARE(report.count(Issue::old), 1);
        QCOMPARE(report.count(Issue::breached), 2);
    }

    // The limit itself is not yet old: exactly 365 days passes, and one microsecond more is
    // flagged.
    void oldAfterExactly365Days() {
        const DateTime cutOff = now.addUsecs(-365 * usecsPerDay);
        const QList<Entry> entries{
            login(u"atCutOff"_s, u"Vq7#mPz9!vLk2@Rt-1"_s, cutOff),
            login(u"before"_s, u"Vq7#mPz9!vLk2@Rt-2"_s, cutOff.addUsecs(-1))};
        const HealthReport report = HealthReport::analyze(entries, now);
        QVERIFY(report.issuesOf(u"atCutOff"_s).isEmpty());
        QVERIFY(report.issuesOf(u"before"_s) == IssueSet{Issue::old});
    }

    void labels() {
        // The exact Indonesian texts are expected, so a change of wording has to be made here as
        // well.
        QCOMPARE(issueLabel(Issue::weak), u"Lemah"_s);
        QCOMPARE(issueLabel(Issue::reused), u"Dipakai ulang"_s);
        QCOMPARE(issueLabel(Issue::old), u"Lebih dari 1 tahun"_s);
        QCOMPARE(issueLabel(Issue::breached), u"Bocor"_s);
    }
};

QTEST_GUILESS_MAIN(TestHealth)
#include "test_health.moc"
