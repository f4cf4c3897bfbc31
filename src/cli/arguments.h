#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace sepal::cli {

// The command line split into the command, its operands and its options. Options may stand
// before or after the command; "--" makes every later argument an operand.
class Arguments {
public:
    // Throws a usage error for an option that no command knows or a value that is missing.
    static Arguments parse(const QStringList &arguments);

    const QString &command() const { return _command; }
    const QStringList &operands() const { return _operands; }
    bool has(const QString &option) const {
        return _flags.contains(option) || _values.contains(option);
    }
    // The option's value, none when it was not given.
    std::optional<QString> value(const QString &option) const;
    // An integer option within [min, max]; `fallback` when it was not given.
    int number(const QString &option, int fallback, int min, int max) const;
    QStringList givenOptions() const;

    // Usage errors for options the command does not take and for a wrong number of operands.
    void check(const QStringList &allowedOptions, int minOperands, int maxOperands,
               const QString &operandsName) const;

private:
    QString _command;
    QStringList _operands;
    QSet<QString> _flags;
    QHash<QString, QString> _values;
};

} // namespace sepal::cli
