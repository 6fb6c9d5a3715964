#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace listra::cli {

// The arguments of one command, read against what it takes: options with a fixed number of
// values ("--rate R", "--add SECONDS TEXT", "--derived") and positional arguments. The first
// thing wrong is kept as the refusal, worded so that it names the argument.
class CommandLine final {
public:
    struct Option {
        QString name;  // "--rate"
        int values;    // how many arguments follow it
    };
    // `positionals`: the names of the positional arguments ("AUDIO", "SESSION"); with
    // `repeatLast` the last one may be given any number of times, at least once.
    CommandLine(const QStringList &arguments, const QList<Option> &options, const QStringList &positionals,
                bool repeatLast = false);

    [[nodiscard]] bool ok() const { return _refusal.isEmpty(); }
    // Why the arguments were refused; empty while they were not.
    [[nodiscard]] const QString &refusal() const { return _refusal; }
    // Keeps the first refusal only.
    void refuse(const QString &reason);

    [[nodiscard]] bool has(const QString &option) const { return _values.contains(option); }
    // The values that followed the option; empty when it was not given.
    [[nodiscard]] QStringList values(const QString &option) const { return _values.value(option); }
    [[nodiscard]] QString value(const QString &option) const;
    // The option's value as a finite number; none (and a refusal) when it is not one, none
    // (without a refusal) when the option was not given.
    [[nodiscard]] std::optional<double> number(const QString &option, int index = 0);
    [[nodiscard]] std::optional<int> wholeNumber(const QString &option);
    [[nodiscard]] const QStringList &positionals() const { return _positionals; }
    // Refuses unless the option was given: "missing --rate R".
    void require(const QString &option, const QString &valueNames);

private:
    QHash<QString, QStringList> _values;
    QStringList _positionals;
    QString _refusal;
};

} // namespace listra::cli
