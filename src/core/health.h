#pragma once

#include "date_time.h"
#include "entry.h"

#include <QHash>
#include <QList>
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

// Whether each entry's password was weak when last judged, by entry id, with a seeded hash of
// that password to tell a changed one: judging the strength of every password again after each
// edit would cost a large vault a second. It holds no password, so it needs no zeroing.
class StrengthMemo {
public:
    // The remembered verdict, or none when this entry's password was not judged yet.
    std::optional<bool> weak(const Entry &entry) const;
    void remember(const Entry &entry, bool weak);
    qsizetype size() const { return _verdicts.size(); }

private:
    QHash<QString, std::pair<size_t, bool>> _verdicts;
};

// The judgement of a whole vault: flagged entries, counts and a score from 0 to 100.
class HealthReport {
public:
    static constexpr qint64 oldAfterUsecs = 365 * usecsPerDay;

    // Entries with an empty password are not judged. With `memo`, strengths found there are
    // taken from it, and it is left holding the verdicts of exactly these entries.
    static HealthReport analyze(const QList<Entry> &entries, DateTime now,
                                StrengthMemo *memo = nullptr);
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
    QHash<QString, qsizetype> _indexById;
    std::array<int, 4> _counts{};
    int _score = 100;
    int _total = 0;
};

} // namespace sepal
