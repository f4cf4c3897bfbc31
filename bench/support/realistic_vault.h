#pragma once

#include "core/crypto.h"
#include "core/date_time.h"
#include "core/entry.h"

#include <QList>
#include <QString>

namespace sepal::bench {

// The sizes the benchmarks measure.
inline constexpr int smallVault = 1'000;
inline constexpr int mediumVault = 10'000;
inline constexpr int largeVault = 50'000;

// The master password of every generated vault.
QString realisticPassword();

// The moment the generated vaults were "last used"; every stored time lies before it.
DateTime realisticNow();

// `count` logins as a person collects them over years: times spread over eight years with
// microseconds, 0 to 5 earlier passwords each, some reused passwords, mostly empty notes with a
// few long ones, a share of non-ASCII titles, some favourites and breach counts. The same seed
// gives the same list.
QList<Entry> realisticEntries(int count, quint32 seed = 1);

// Argon2id with the parameters of a new vault, or the tests' tiny ones (64 KiB, one pass) where
// only the work beyond the derivation is measured.
KdfParams realKdf();
KdfParams tinyKdf();

// Writes "vault.tesk" of `realisticEntries(count)` under `realisticPassword()` into `directory`,
// through the controller as the program writes it. Needs a QCoreApplication.
void writeRealisticVault(const QString &directory, int count, const KdfParams &kdf);

} // namespace sepal::bench
