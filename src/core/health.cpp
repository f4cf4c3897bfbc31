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

std::optional<bool> StrengthMemo::weak(const Entry &entry) const {
    const auto found = _verdicts.constFind(entry.id);
    if (found == _verdicts.cend() || found->first != qHash(entry.password, QHashSeed::globalSeed()))
        return std::nullopt;
    return found->second;
}

void StrengthMemo::remember(const Entry &entry, bool weak) {
    _verdicts.insert(entry.id, {qHash(entry.password, QHashSeed::globalSeed()), weak});
}

HealthReport HealthReport::analyze(const QList<Entry> &entries, DateTime now, StrengthMemo *memo) {
    QHash<QString, int> uses;
    uses.reserve(entries.size());
    for (const Entry &entry : entries) {
        if (!entry.password.isEmpty())
            ++uses[entry.password];
    }

    const DateTime cutOff = now.addUsecs(-oldAfterUsecs);
    HealthReport report;
    StrengthMemo judged;
    qint64 penaltySum = 0;
    for (const Entry &entry : entries) {
        if (entry.password.isEmpty())
            continue;
        ++report._total;
        const std::optional<bool> known = memo ? memo->weak(entry) : std::nullopt;
        const bool weak = known ? *known : isWeak(entry.password);
        if (memo)
            judged.remember(entry, weak);
        const IssueSet issues = judge(entry, weak, uses.value(entry.password) > 1, cutOff);
        if (issues.isEmpty())
            continue;
        for (const Issue i : issues.toList())
            ++report._counts[qsizetype(i)];
        penaltySum += penaltyTenths(issues);
        report._indexById.insert(entry.id, report._issues.size());
        report._issues.append({entry.id, issues});
    }
    if (report._total > 0) {
        // (1 - penalties / total) * 100 with penalties in tenths, rounded half away from zero;
        // the value is never negative, so adding half and truncating does that exactly.
        const qint64 numerator = (10 * qint64(report._total) - penaltySum) * 10;
        const qint64 denominator = report._total;
        report._score = int((2 * numerator + denominator) / (2 * denominator));
    }
    if (memo)
        *memo = std::move(judged);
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
    const auto found = _indexById.constFind(id);
    return found == _indexById.cend() ? IssueSet() : _issues[*found].second;
}

} // namespace sepal
