/*
 * Sorts a command's arguments into options with their values and positionals, against the lists
 * the command declares. Errors are not thrown: the first one is kept as the refusal, and later
 * checks by the readers here or by the command add to the same place. A command reads everything
 * it needs and then tests ok() once.
 */
#include "cli/commandline.h"

#include <algorithm>
#include <cmath>

namespace listra::cli {

CommandLine::CommandLine(const QStringList &arguments, const QList<Option> &options, const QStringList &positionals,
                         bool repeatLast)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto option = std::find_if(options.cbegin(), options.cend(),
                                         [&](const Option &known) { return known.name == argument; });
        // Options may stand before, between or after the positionals.
        if (option != options.cend()) {
            if (_values.contains(argument)) {
                refuse(QStringLiteral("%1 is given twice").arg(argument));
                return;
            }
            // For "--add 5" with two values wanted, i is 0 and 0 + 2 reaches the size 2, so it is
            // refused.
            if (i + option->values >= arguments.size()) {
                refuse(option->values == 1 ? QStringLiteral("%1 needs a value").arg(argument)
                                           : QStringLiteral("%1 needs %2 values").arg(argument).arg(option->values));
                return;
            }
            // Values are taken as they stand, even with a leading dash, so "--from -1" reaches the
            // command's own range check.
            _values.insert(argument, arguments.mid(i + 1, option->values));
            i += option->values;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // A lone "-" is a file name: the standard input.
            refuse(QStringLiteral("unknown option '%1'").arg(argument));
            return;
        } else if (_positionals.size() >= positionals.size() && !(repeatLast && !positionals.isEmpty())) {
            refuse(QStringLiteral("unexpected argument '%1'").arg(argument));
            return;
        } else {
            _positionals.append(argument);
        }
    }
    // The number of positionals seen is also the index of the first one missing: with only JSON
    // given, index 1 names SESSION.
    if (_positionals.size() < positionals.size())
        refuse(QStringLiteral("missing %1").arg(positionals[_positionals.size()]));
}

void CommandLine::refuse(const QString &reason)
{
    // The first reason wins, so a follow-up complaint cannot hide the cause.
    if (_refusal.isEmpty())
        _refusal = reason;
}

QString CommandLine::value(const QString &option) const
{
    const QStringList given = values(option);
    return given.isEmpty() ? QString() : given.constFirst();
}

// An absent option gives no value and no refusal; a malformed one gives no value and refuses.
// Callers may therefore apply a default and leave the error to ok().
std::optional<double> CommandLine::number(const QString &option, int index)
{
    const QStringList given = values(option);
    if (index >= given.size())
        return std::nullopt;
    bool ok = false;
    const double value = given[index].toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        refuse(QStringLiteral("%1: '%2' is not a number").arg(option, given[index]));
        return std::nullopt;
    }
    return value;
}

std::optional<int> CommandLine::wholeNumber(const QString &option)
{
    if (!has(option))
        return std::nullopt;
    // toInt also fails on "1.5" and on values beyond the range of int.
    bool ok = false;
    const int value = this->value(option).toInt(&ok);
    if (!ok) {
        refuse(QStringLiteral("%1: '%2' is not a whole number").arg(option, this->value(option)));
        return std::nullopt;
    }
    return value;
}

void CommandLine::require(const QString &option, const QString &valueNames)
{
    if (!has(option))
        refuse(QStringLiteral("missing %1 %2").arg(option, valueNames));
}

} // namespace listra::cli
