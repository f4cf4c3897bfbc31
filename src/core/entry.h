#pragma once

#include "date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace sepal {

struct PasswordHistory {
    QString password;
    DateTime changedAt;

    bool operator==(const PasswordHistory &) const = default;
};

// What a new entry starts with.
struct EntryFields {
    bool favorite = false;
    QString title = {};
    QString username = {};
    QString password = {};
    QString url = {};
    QString notes = {};
    QString totp = {};
};

// What an edit changes; fields left empty keep their value.
struct EntryChanges {
    std::optional<bool> favorite = std::nullopt;
    std::optional<QString> title = std::nullopt;
    std::optional<QString> username = std::nullopt;
    std::optional<QString> password = std::nullopt;
    std::optional<QString> url = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    // An otpauth URI as `Entry::totp` keeps it; empty removes the secret.
    std::optional<QString> totp = std::nullopt;

    // Every field set to its value in `fields`: the edit of a form that shows them all.
    static EntryChanges allOf(const EntryFields &fields);
};

struct Entry {
    static constexpr int maxHistory = 20;

    QString id;
    QString title;
    QString username;
    QString password;
    QString url;
    QString notes;
    bool favorite = false;
    DateTime createdAt;
    DateTime updatedAt;
    DateTime passwordChangedAt;
    QList<PasswordHistory> history; // newest first
    std::optional<int> breachCount;
    // The two-factor secret as an otpauth://totp/ URI, or empty.
    QString totp;

    // A fresh entry with a new identifier and all three times set to now.
    static Entry create(const EntryFields &fields, DateTime now);

    Entry edit(const EntryChanges &changes, DateTime now) const;
    QString domain() const { return domainOf(url); }
    static QString domainOf(const QString &url);
    bool operator==(const Entry &) const = default;
};

// 16 lowercase hexadecimal digits from 8 random bytes.
QString newEntryId();

// Sorts by title, case-insensitively, by UTF-16 code unit.
void sortEntries(QList<Entry> &entries);
// A copy of the sorted list without the entries whose id is `id`, and with `replacement`, if
// given, at its place in that order (after the titles equal to its own): one walk over the list.
QList<Entry> withReplaced(const QList<Entry> &entries, const QString &id,
                          const std::optional<Entry> &replacement);
// A copy of the sorted list with `added` put in, as sortEntries of the two appended would give.
QList<Entry> withAdded(const QList<Entry> &entries, const QList<Entry> &added);

// Empties the list, zeroing first the secret texts (user names, passwords, notes, two-factor
// secrets, earlier passwords) that no other list or copy still holds.
void wipeEntries(QList<Entry> &entries);

// What an UnlockSettings::copyWith changes.
struct SettingsChanges {
    std::optional<bool> checkUpdates = std::nullopt;
    std::optional<QByteArray> pinSalt = std::nullopt;
    std::optional<QByteArray> pinHash = std::nullopt;
    bool clearPin = false;
    bool clearTouchId = false;
};

struct UnlockSettings {
    std::optional<QByteArray> pinSalt;
    std::optional<QByteArray> pinHash;
    std::optional<QString> touchIdState;
    bool checkUpdates = true;

    UnlockSettings copyWith(const SettingsChanges &changes) const;
    bool operator==(const UnlockSettings &) const = default;
};

} // namespace sepal
