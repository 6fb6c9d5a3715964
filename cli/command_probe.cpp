/*
 * Prints one line per named file, in the order given: duration, tab, path. A file that cannot be
 * probed gets a question mark and a message on stderr, and the remaining files are still handled.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"

#include "media/audioprobe.h"

namespace listra::cli {

namespace {

int runProbe(const QStringList &arguments)
{
    // The final true lets AUDIO repeat; at least one is still needed.
    const CommandLine line(arguments, {}, {QStringLiteral("AUDIO")}, true);
    if (!line.ok())
        return usageError(QStringLiteral("probe"), line.refusal());
    int exitCode = ExitSuccess;
    for (const QString &path : line.positionals()) {
        const auto duration = media::probeDurationSeconds(path);
        if (duration) {
            // The path is filled in last, so a "%1" inside a file name is left alone.
            printOut(QStringLiteral("%1\t%2\n").arg(duration.value(), 0, 'f', 3).arg(path));
        } else {
            printOut(QStringLiteral("?\t%1\n").arg(path));
            printError(duration.errorMessage());
            exitCode = ExitFailure;
        }
    }
    return exitCode;
}

} // namespace

static CliCommandRegistration probeRegistration(
    {QStringLiteral("probe"), QStringLiteral("probe AUDIO..."),
     QStringLiteral("print each file's duration in seconds, or ? when it is not audio"), runProbe});

} // namespace listra::cli
