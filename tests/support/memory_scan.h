#pragma once

// Scans the process's own memory for secrets that a test keeps only masked.
#include <QByteArray>
#include <QList>
#include <QString>

namespace sepal::test {

struct Secret {
    QByteArray maskedUtf8;
    QByteArray maskedUtf16;
    // For a two-factor secret, the bytes its text stands for.
    QByteArray maskedBytes;
};

// A fresh random text of 24 letters and digits.
Secret makeSecret();
// A fresh random two-factor secret: 20 bytes, its text their 32 Base32 digits.
Secret makeTotpSecret();

// The secret in the clear, as a user would type it; the only plain copy is the one returned.
QString reveal(const Secret &secret);

// How many copies of the masked needles the process holds in its private writable memory, in
// live objects and in freed blocks; -1 when it cannot be read.
int copiesInMemory(const QList<QByteArray> &needles);

} // namespace sepal::test
