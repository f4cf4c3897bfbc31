#pragma once

#include <QString>
#include <QStringList>

namespace sepal {

struct PasswordOptions {
    int length = 20;
    bool upper = true;
    bool digits = true;
    bool symbols = true;
    // Characters never to use; a class left empty by them is dropped.
    QString exclude = {};
};

// A random password without look-alike characters. It holds max(length, number of enabled
// classes) characters and at least one of every enabled class.
QString generatePassword(const PasswordOptions &options = {});

// words capitalised words from the passphrase list joined by "-" (or `separator`), one of them
// followed by a number from 10 to 99. words must be at least 1.
QString generatePassphrase(int words, const QString &separator = QStringLiteral("-"));

// The 315 words the passphrases are made of.
const QStringList &passphraseWords();

// In order of rising strength; callers compare grades by position.
enum class Strength { veryWeak, weak, fair, strong, veryStrong };

QString strengthLabel(Strength strength);

// A quick grade for every keystroke: entropy of the character pool, lowered for repeated
// characters and known patterns; common passwords are always veryWeak.
Strength estimateStrength(const QString &password);
// The bits that grade stands on: 0 for the empty text and common passwords.
double strengthBits(const QString &password);

} // namespace sepal
