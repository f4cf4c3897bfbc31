#include "health.h"

#include "password_tools.h"
#include "wipe_later.h"

#include <algorithm>
#include <utility>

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

// Texts of the same list share their data: telling them apart needs no comparison.
bool sameText(const QString &a, const QString &b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Copying an id writes its count: in a large vault nearly every id is copied into the report, and
// each copy waits for the id's cache line unless it was asked for this many entries ahead.
constexpr qsizetype idsAhead = 8;

void prefetchCount(const QString &text) {
#if defined(__GNUC__)
    // data_ptr() without const only hands the pointer out; nothing is written through it.
    __builtin_prefetch(const_cast<QString &>(text).data_ptr().d_ptr(), 1);
#else
    Q_UNUSED(text);
#endif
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

HealthMemo &HealthMemo::operator=(const HealthMemo &other) {
    HealthMemo copy = other;
    return *this = std::move(copy);
}

HealthMemo &HealthMemo::operator=(HealthMemo &&other) noexcept {
    // The list let go of is zeroed, if it held the last copy, as the destructor does.
    wipeEntriesLater(std::exchange(_judged, std::move(other._judged)));
    _verdicts = std::move(other._verdicts);
    _touched = std::move(other._touched);
    _touchedAll = other._touchedAll;
    return *this;
}

HealthMemo::~HealthMemo() {
    wipeEntriesLater(std::move(_judged));
}

qsizetype HealthMemo::_find(const QString &password, qsizetype from) const {
    constexpr qsizetype lookAhead = 16;
    const qsizetype end = std::min(_judged.size(), from + lookAhead);
    for (qsizetype at = from; at < end; ++at)
        if (sameText(_judged[at].password, password))
            return at;
    return -1;
}

void HealthMemo::_forget(qsizetype at) {
    if (_verdicts[at].judged && !_touchedAll)
        _touched.insert(_verdicts[at].password);
}

void HealthMemo::_countUses() {
    if (!_touchedAll && _touched.isEmpty())
        return;
    QHash<size_t, int> uses;
    if (!_touchedAll) {
        uses.reserve(_touched.size());
        for (const size_t password : std::as_const(_touched))
            uses.insert(password, 0);
    }
    for (const Verdict &verdict : std::as_const(_verdicts)) {
        if (!verdict.judged)
            continue;
        if (_touchedAll)
            ++uses[verdict.password];
        else if (const auto found = uses.find(verdict.password); found != uses.end())
            ++*found;
    }
    for (Verdict &verdict : _verdicts) {
        if (!verdict.judged)
            continue;
        if (const auto found = uses.constFind(verdict.password); found != uses.cend())
            verdict.reused = *found > 1;
    }
    _touched.clear();
}

void HealthMemo::_follow(const QList<Entry> &entries, bool keep) {
    // A verdict depends on the password alone, so any remembered entry with the same password
    // gives it: one walk pairs the two lists, both in the vault's order, by their passwords. The
    // remembered list is alive, so an unchanged password shares its data and is known by that.
    // The remembered entries before `from` are matched or forgotten.
    _touchedAll = _verdicts.isEmpty();
    QList<Verdict> verdicts;
    verdicts.reserve(entries.size());
    qsizetype from = 0;
    for (const Entry &entry : entries) {
        const qsizetype at = entry.password.isEmpty() ? -1 : _find(entry.password, from);
        Verdict verdict;
        if (at >= 0) {
            for (; from < at; ++from)
                _forget(from);
            from = at + 1;
            verdict = _verdicts[at];
        } else if (!entry.password.isEmpty()) {
            verdict = {qHash(entry.password, QHashSeed::globalSeed()), true,
                       isWeak(entry.password)};
            if (!_touchedAll)
                _touched.insert(verdict.password);
        }
        verdicts.append(verdict);
    }
    for (; from < _verdicts.size(); ++from)
        _forget(from);
    _verdicts = std::move(verdicts);
    // Only a password whose count changed can have become reused or no longer be.
    _countUses();
    wipeEntriesLater(std::exchange(_judged, keep ? entries : QList<Entry>()));
}

HealthReport HealthReport::analyze(const QList<Entry> &entries, DateTime now, HealthMemo *memo) {
    HealthMemo fresh;
    HealthMemo &judged = memo ? *memo : fresh;
    judged._follow(entries, memo != nullptr);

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
        if (at + idsAhead < entries.size())
            prefetchCount(entries[at + idsAhead].id);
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
