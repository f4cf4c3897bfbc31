#pragma once

#include <QByteArray>
#include <QString>

namespace sepal::bench {

// Argon2id parameters of a KeePass database's key derivation.
struct KdbxArgon2id {
    quint64 memoryBytes = 64ull << 20;
    quint64 iterations = 3;
    quint32 parallelism = 1;
};

// Writes a KDBX 4 database at `path`: the KeePass 2 XML `xml` as its content, AES-256 as its
// cipher, gzip as KeePassXC compresses, the master key `password` alone, Argon2id with `kdf`. So
// that KeePassXC can be measured with the same key derivation as sepal, which its command line
// cannot set. False when a library call or the write fails.
bool writeKdbx4(const QString &path, const QString &password, const QByteArray &xml,
                const KdbxArgon2id &kdf);

} // namespace sepal::bench
