// The entry list's model: what a search keeps after the vault changed, whether the search came
// before the change, during it or after it.
#include "ui/screens/entry_list.h"

#include <QTest>

using namespace sepal;

namespace {

// "id:title:username" each; the list as the vault keeps it, sorted by title.
QList<Entry> entriesOf(const QStringList &specs) {
    QList<Entry> entries;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(u':');
        Entry entry;
        entry.id = parts.at(0);
        entry.title = parts.at(1);
        entry.username = parts.value(2);
        entries.append(entry);
    }
    return entries;
}

QStringList shownTitles(const EntryListModel &model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.entryAt(row).title);
    return titles;
}

const QStringList before = {QStringLiteral("a:Alpha:ana"), QStringLiteral("b:Beta:bea"),
                            QStringLiteral("c:Gamma:gia")};

} // namespace

class TestEntryList : public QObject {
    Q_OBJECT
private slots:
    void aSearchFollowsTheChangedVault_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("expected");
        struct Change {
            const char *name;
            QStringList after;
            QStringList expected;
        };
        // The query is "ma": only Gamma holds it before the change.
        const Change changes[] = {
            {"renamed into the search",
             {"a:Alpha:ana", "b:Bema:bea", "c:Gamma:gia"},
             {"Bema", "Gamma"}},
            {"renamed out of the search", {"a:Alpha:ana", "b:Beta:bea", "c:Delta:gia"}, {}},
            {"username changed into the search",
             {"a:Alpha:ana", "b:Beta:mara", "c:Gamma:gia"},
             {"Beta", "Gamma"}},
            {"added", {"a:Alpha:ana", "b:Beta:bea", "c:Gamma:gia", "d:Magma"}, {"Gamma", "Magma"}},
            {"removed", {"a:Alpha:ana", "b:Beta:bea"}, {}},
            {"moved to the end by a rename",
             {"b:Beta:bea", "c:Gamma:gia", "a:Zuma:ana"},
             {"Gamma", "Zuma"}},
            {"replaced by another entry of the same place",
             {"a:Alpha:ana", "x:Beta:bea", "c:Gamma:gia"},
             {"Gamma"}},
        };
        for (const char *when : {"first search after the change", "searching during the change",
                                 "searched and cleared before the change"})
            for (const Change &change : changes)
                QTest::addRow("%s, %s", change.name, when)
                    << QString::fromLatin1(when) << change.after << change.expected;
    }

    void aSearchFollowsTheChangedVault() {
        QFETCH(QString, when);
        QFETCH(QStringList, after);
        QFETCH(QStringList, expected);
        EntryListModel model;
        model.setEntries(entriesOf(before));
        if (when.startsWith(QStringLiteral("searching"))) {
            model.setFilter(false, QStringLiteral("MA"));
            QCOMPARE(shownTitles(model), QStringList{QStringLiteral("Gamma")});
        } else if (when.startsWith(QStringLiteral("searched"))) {
            model.setFilter(false, QStringLiteral("ma"));
            model.setFilter(false, QString());
        }
        model.setEntries(entriesOf(after));
        model.setFilter(false, QStringLiteral(" Ma "));
        QCOMPARE(shownTitles(model), expected);
        // Without the search the whole vault shows again.
        model.setFilter(false, QString());
        QCOMPARE(model.rowCount(), after.size());
    }
};

QTEST_MAIN(TestEntryList)
#include "test_entry_list.moc"
