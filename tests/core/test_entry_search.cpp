// The search texts kept with the list: what a query finds in the whole list and among the entries
// that a shorter query kept, agreeing with the search over each entry's own texts.
#include "core/entry_search.h"

#include <QTest>

using namespace sepal;

namespace {

Entry entry(const QString &title, const QString &username = {}, const QString &url = {}) {
    Entry made;
    made.title = title;
    made.username = username;
    made.url = url;
    return made;
}

const QList<Entry> vault{
    entry(QStringLiteral("Bank"), QStringLiteral("Ana"), QStringLiteral("https://bank.example")),
    entry(QStringLiteral("ÉCOLE"), QStringLiteral("guru")),
    entry(QStringLiteral("Mail"), {}, QStringLiteral("https://MAIL.example")),
    entry(QStringLiteral("ab"), QStringLiteral("cd")),
    entry(QStringLiteral("ef")),
    entry({}),
};

} // namespace

class TestEntrySearch : public QObject {
    Q_OBJECT
private slots:
    void aQueryFindsWhatEachEntrySearchFinds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qsizetype>>("found");
        QTest::newRow("nothing typed") << QString() << QList<qsizetype>{0, 1, 2, 3, 4, 5};
        QTest::newRow("upper case typed") << QStringLiteral(" BANK ") << QList<qsizetype>{0};
        QTest::newRow("in a user name") << QStringLiteral("guru") << QList<qsizetype>{1};
        QTest::newRow("lowered non-ASCII") << QStringLiteral("éc") << QList<qsizetype>{1};
        QTest::newRow("in a website") << QStringLiteral("mail.ex") << QList<qsizetype>{2};
        QTest::newRow("several in one entry") << QStringLiteral("a") << QList<qsizetype>{0, 2, 3};
        QTest::newRow("not across two fields") << QStringLiteral("bc") << QList<qsizetype>{};
        QTest::newRow("not across two entries") << QStringLiteral("de") << QList<qsizetype>{};
        QTest::newRow("the last entry") << QStringLiteral("ef") << QList<qsizetype>{4};
    }

    void aQueryFindsWhatEachEntrySearchFinds() {
        QFETCH(QString, typed);
        QFETCH(QList<qsizetype>, found);
        const QString query = searchQuery(typed);
        const EntrySearchIndex index(vault);
        QCOMPARE(index.size(), vault.size());
        QCOMPARE(index.matching(query), found);
        QList<qsizetype> each;
        for (qsizetype i = 0; i < vault.size(); ++i)
            if (EntrySearchText::of(vault[i]).matches(query))
                each.append(i);
        QCOMPARE(each, found);
        // Among what a shorter query kept: only those are looked at.
        QCOMPARE(index.matching(query, {0, 1, 2, 3, 4, 5}), found);
        QCOMPARE(index.matching(query, {4}),
                 found.contains(4) ? QList<qsizetype>{4} : QList<qsizetype>{});
    }
};

QTEST_GUILESS_MAIN(TestEntrySearch)
#include "test_entry_search.moc"
