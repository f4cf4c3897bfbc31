#include "health.h"

#include "password_tools.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sepal {

namespace {

constexpr std::array allIssues{Issue::weak, Issue::reused, Issue::old, Issue::breached};

// Penalties in tenths, so the score is computed exactly.
int penaltyTenths(IssueSet issues) {
    int tenths = 0;
    if (issues.contains(Issue::breached))
        tenths += 10;
    if (issues.contains(Issue::reused))
        tenths += 6;
    if (issues.contains(Issue::weak))
        tenths += 6;
    if (issues.contains(Issue::old))
        tenths += 2;
    return std::min(tenths, 10);
}

bool isWeak(const QString &password) {
    return estimateStrength(password) <= Strength::weak;
}

IssueSet judge(const Entry &entry, bool weak, bool reused, DateTime cutOff) {
    IssueSet issues;
    if (weak)
        issues.insert(Issue::weak);
    if (reused)
        issues.insert(Issue::reused);
    if (entry.passwordChangedAt < cutOff)
        issues.insert(Issue::old);
    if (entry.breachCount.value_or(0) > 0)
        issues.insert(Issue::breached);
    return issues;
}

} // namespace

QString issueLabel(Issue issue) {
    switch (issue) {
    case Issue::weak:
        return u"Lemah"_s;
    case Issue::reused:
        return u"Dipakai ulang"_s;
    case Issue::old:
        return u"Lebih dari 1 tahun"_s;
    case Issue::breached:
        return u"Bocor"_s;
    }
    return {};
}

QList<Issue> IssueSet::toList() const {
    QList<Issue> list;
    for (const Issue i : allIssues) {
        if (contains(i))
            list.append(i);
    }
    return list;
}

qsizetype HealthMemo::_find(const Verdict &wanted, qsizetype from) const {
    constexpr qsizetype lookAhead = 16;
    const qsizetype end = std::min(_verdicts.size(), from + lookAhead);
    for (qsizetype at = from; at < end; ++at)
        if (_verdicts[at].samePassword(wanted))
            return at;
    return -1;
}

void HealthMemo::_count(size_t password, int change) {
    const auto uses = _uses.insert(password, _uses.value(password) + change);
    if (*uses == 0)
        _uses.erase(uses);
    if (!_touchedAll)
        _touched.insert(password);
}

void HealthMemo::_forget(qsizetype at) {
    if (_verdicts[at].judged)
        _count(_verdicts[at].password, -1);
}

void HealthMemo::_follow(const QList<Entry> &entries) {
    // A verdict depends on the password alone, so any remembered entry with the same password
    // gives it: one walk pairs the two lists, both in the vault's order, by their passwords'
    // hashes. The remembered entries before `from` are matched or forgotten.
    _touchedAll = _verdicts.isEmpty();
    QList<Verdict> verdicts;
    verdicts.reserve(entries.size());
    qsizetype from = 0;
    for (const Entry &entry : entries) {
        Verdict verdict;
        if (!entry.password.isEmpty())
            verdict = {qHash(entry.password, QHashSeed::globalSeed()), true, false};
        const qsizetype at = _find(verdict, from);
        if (at >= 0) {
            for (; from < at; ++from)
                _forget(from);
            from = at + 1;
            verdict = _verdicts[at];
        } else if (verdict.judged) {
            verdict.weak = isWeak(entry.password);
            _count(verdict.password, 1);
        }
        verdicts.append(verdict);
    }
    for (; from < _verdicts.size(); ++from)
        _forget(from);
    _verdicts = std::move(verdicts);
    // Only a password whose count changed can have become reused or no longer be.
    if (_touchedAll || !_touched.isEmpty()) {
        for (Verdict &verdict : _verdicts)
            if (verdict.judged && (_touchedAll || _touched.contains(verdict.password)))
                verdict.reused = _uses.value(verdict.password) > 1;
        _touched.clear();
    }
}

HealthReport HealthReport::analyze(const QList<Entry> &entries, DateTime now, HealthMemo *memo) {
    HealthMemo fresh;
    HealthMemo &judged = memo ? *memo : fresh;
    judged._follow(entries);

    const DateTime cutOff = now.addUsecs(-oldAfterUsecs);
    const auto issuesAt = [&](qsizetype at) {
        const HealthMemo::Verdict &verdict = judged._verdicts[at];
        return verdict.judged ? judge(entries[at], verdict.weak, verdict.reused, cutOff)
                              : IssueSet();
    };
    HealthReport report;
    // Counted first: a list that grows as it fills is copied and left with spare room, and in a
    // large vault nearly every entry is flagged.
    qsizetype flagged = 0;
    for (qsizetype at = 0; at < entries.size(); ++at)
        flagged += issuesAt(at).isEmpty() ? 0 : 1;
    report._issues.reserve(flagged);
    qint64 penaltySum = 0;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        if (!judged._verdicts[at].judged)
            continue;
        ++report._total;
        const IssueSet issues = issuesAt(at);
        if (issues.isEmpty())
            continue;
        for (const Issue i : allIssues)
            if (issues.contains(i))
                ++report._counts[qsizetype(i)];
        penaltySum += penaltyTenths(issues);
        report._issues.append({entries[at].id, issues});
    }
    if (report._total > 0) {
        // (1 - penalties / total) * 100 with penalties in tenths, rounded half away from zero;
        // the value is never negative, so adding half and truncating does that exactly.
        const qint64 numerator = (10 * qint64(report._total) - penaltySum) * 10;
        const qint64 denominator = report._total;
        report._score = int((2 * numerator + denominator) / (2 * denominator));
    }
    return report;
}

IssueSet HealthReport::issuesOfEntry(const QList<Entry> &entries, const Entry &entry,
                                     DateTime now) {
    if (entry.password.isEmpty())
        return {};
    const bool reused = std::any_of(entries.cbegin(), entries.cend(), [&](const Entry &other) {
        return other.id != entry.id && other.password == entry.password;
    });
    return judge(entry, isWeak(entry.password), reused, now.addUsecs(-oldAfterUsecs));
}

IssueSet HealthReport::issuesOf(const QString &id) const {
    if (!_indexById) {
        _indexById.emplace();
        _indexById->reserve(_issues.size());
        for (qsizetype at = 0; at < _issues.size(); ++at)
            _indexById->insert(_issues[at].first, at);
    }
    const auto found = _indexById->constFind(id);
    return found == _indexById->cend() ? IssueSet() : _issues[*found].second;
}

} // namespace sepal
