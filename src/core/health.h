#pragma once

#include "date_time.h"
#include "entry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace sepal {

enum class Issue { weak, reused, old, breached };

QString issueLabel(Issue issue);

// A set of issues, iterated in the order of Issue.
class IssueSet {
public:
    IssueSet() = default;
    IssueSet(std::initializer_list<Issue> issues) {
        for (const Issue i : issues)
            insert(i);
    }
    void insert(Issue issue) { _bits |= bit(issue); }
    bool contains(Issue issue) const { return _bits & bit(issue); }
    bool isEmpty() const { return _bits == 0; }
    QList<Issue> toList() const;
    bool operator==(const IssueSet &) const = default;

private:
    static unsigned bit(Issue issue) { return 1u << unsigned(issue); }
    unsigned _bits = 0;
};

// What the last judgement learnt, so that the next one after an edit looks again only at the
// entries that changed: the list judged, and for each of its entries, in its order, a seeded hash
// of its password, whether that was weak and whether it was reused. The list is shared with its
// owner's, so it costs no memory while that is the same list, and it keeps the remembered
// passwords alive: an unchanged one is told by its text's data alone, without reading or hashing
// it. Entries are zeroed when the memo lets go of them. Reuse is counted by the hashes: two
// passwords with the same 64-bit hash would be taken for one, which no vault comes near.
class HealthMemo {
public:
    HealthMemo() = default;
    HealthMemo(const HealthMemo &) = default;
    HealthMemo(HealthMemo &&) = default;
    HealthMemo &operator=(const HealthMemo &other);
    HealthMemo &operator=(HealthMemo &&other) noexcept;
    ~HealthMemo();

    qsizetype size() const { return _verdicts.size(); }

private:
    friend class HealthReport;
    struct Verdict {
        size_t password = 0;
        // False for an empty password, which is not judged.
        bool judged = false;
        bool weak = false;
        bool reused = false;
    };

    // Takes the verdicts of the entries whose passwords are still there, and judges the others.
    // With `keep`, it remembers `entries` for the next walk.
    void _follow(const QList<Entry> &entries, bool keep);
    // Where a remembered entry with the same password is from `from` on, looking only a few
    // ahead: an edit moves one entry, and one that moved further is judged again as if new.
    qsizetype _find(const QString &password, qsizetype from) const;
    void _forget(qsizetype at);
    // Reused or not, again, for the passwords of `_touched`, or for all.
    void _countUses();

    QList<Entry> _judged;
    QList<Verdict> _verdicts;
    // The passwords whose count changed during a walk, unless every one did (the first walk).
    QSet<size_t> _touched;
    bool _touchedAll = false;
};

// The judgement of a whole vault: flagged entries, counts and a score from 0 to 100.
class HealthReport {
public:
    static constexpr qint64 oldAfterUsecs = 365 * usecsPerDay;

    // Entries with an empty password are not judged. With `memo`, what it holds of unchanged
    // entries is taken from it, and it is left holding what it needs for the next judgement.
    static HealthReport analyze(const QList<Entry> &entries, DateTime now,
                                HealthMemo *memo = nullptr);
    // The issues `analyze` finds for one entry of `entries`, judging only that entry's password:
    // what a single entry's view needs, without the cost of the whole vault.
    static IssueSet issuesOfEntry(const QList<Entry> &entries, const Entry &entry, DateTime now);

    // Entry id and its issues, for entries with at least one, in the order of the entry list.
    const QList<std::pair<QString, IssueSet>> &issues() const { return _issues; }
    IssueSet issuesOf(const QString &id) const;
    int count(Issue issue) const { return _counts[qsizetype(issue)]; }
    int score() const { return _score; }
    int total() const { return _total; }

private:
    QList<std::pair<QString, IssueSet>> _issues;
    // Made on the first issuesOf: most reports are only counted, and hashing every flagged id
    // would cost each edit of a large vault milliseconds. So one report is asked from one thread
    // at a time; a copy is a report of its own.
    mutable std::optional<QHash<QString, qsizetype>> _indexById;
    std::array<int, 4> _counts{};
    int _score = 100;
    int _total = 0;
};

} // namespace sepal
