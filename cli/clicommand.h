#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace listra::cli {

// Exit codes of every command.
enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

// One subcommand of listra-cli. Each command lives in a file of its own and registers
// itself with a static CliCommandRegistration.
struct CliCommand {
    QString name;
    QString usage;   // e.g. "dump SESSION [--derived]"
    QString summary; // one line for --help
    std::function<int(const QStringList &arguments)> run; // arguments after the command name
};

std::vector<CliCommand> &cliCommands();

struct CliCommandRegistration {
    explicit CliCommandRegistration(CliCommand command) { cliCommands().push_back(std::move(command)); }
};

// "listra-cli: TEXT" on stderr.
void printError(const QString &text);
// Prints "listra-cli: COMMAND: REASON" and the command's usage line on stderr and answers
// ExitUsage. The reason names the argument that was wrong.
int usageError(const QString &commandName, const QString &reason);
// Writes text to stdout as UTF-8.
void printOut(const QString &text);

} // namespace listra::cli
