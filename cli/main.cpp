/*
 * Runs the command line program: main() takes the first argument as a command name, looks it up in
 * the list behind cliCommands() and returns that command's result as the exit status. Dispatch,
 * help and usage messages share the list, so a command has to be in it before main() searches it.
 * Errors go to stderr and printOut() writes to stdout, which keeps the two apart in a pipe.
 */
#include "cli/clicommand.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace listra::cli {

// The list is a local static, built on the first call, so it can be filled even while other static
// objects are still being set up.
std::vector<CliCommand> &cliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

void printError(const QString &text)
{
    std::fprintf(stderr, "listra-cli: %s\n", text.toUtf8().constData());
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns ExitUsage even if no command has that name, so a caller can return the result directly.
int usageError(const QString &commandName, const QString &reason)
{
    printError(QStringLiteral("%1: %2").arg(commandName, reason));
    for (const CliCommand &command : cliCommands()) {
        if (command.name == commandName) {
            std::fprintf(stderr, "usage: listra-cli %s\n", command.usage.toUtf8().constData());
            return ExitUsage;
        }
    }
    return ExitUsage;
}

static void printHelp(FILE *out)
{
    std::fprintf(out, "usage: listra-cli COMMAND [ARGUMENTS]\n\n"
                      "Reads and writes what Listra stores: sessions, notes, waveforms, renderings.\n\n"
                      "Commands:\n");
    // Sorts a copy, so the shared list keeps its order.
    std::vector<CliCommand> commands = cliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    for (const CliCommand &command : commands)
        std::fprintf(out, "  %-60s %s\n", command.usage.toUtf8().constData(), command.summary.toUtf8().constData());
    std::fprintf(out, "\nExit status: 0 on success, 1 on failure, 2 on bad usage.\n");
}

} // namespace listra::cli

int main(int argc, char **argv)
{
    // Beyond a file size limit (ulimit -f) a write then fails with a reason the user is told,
    // instead of the process being killed in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    using namespace listra::cli;
    QCoreApplication app(argc, argv);
    // QSettings and QStandardPaths build default locations from these names, so they are set
    // before a command runs.
    QCoreApplication::setOrganizationName(QStringLiteral("org.listra"));
    QCoreApplication::setApplicationName(QStringLiteral("Listra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LISTRA_VERSION));

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        // A missing command is bad usage, so this help goes to stderr; --help prints to stdout and
        // succeeds.
        printHelp(stderr);
        return ExitUsage;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printHelp(stdout);
        return ExitSuccess;
    }
    if (name == QLatin1String("--version")) {
        std::printf("listra-cli %s\n", LISTRA_VERSION);
        return ExitSuccess;
    }
    for (const CliCommand &command : cliCommands()) {
        if (command.name == name)
            return command.run(arguments);
    }
    printError(QStringLiteral("unknown command '%1' (see listra-cli --help)").arg(name));
    return ExitUsage;
}
