// listra-cli dump, import and report: the session file from outside.
#include "cli/clicommand.h"
#include "cli/commandline.h"
#include "cli/sessiondump.h"
#include "cli/sessionimport.h"
#include "model/fileio.h"
#include "model/playlist.h"
#include "model/sessioncodec.h"

#include <QFile>

namespace listra::cli {

namespace {

// Reads the session file whole and hands its bytes to dumpSessionJson, with --derived passed on as
// a flag. Nothing reaches stdout unless both steps succeed.
int dump(const QStringList &arguments)
{
    const QString derivedOption = QStringLiteral("--derived");
    const CommandLine line(arguments, {{derivedOption, 0}}, {QStringLiteral("SESSION")});
    if (!line.ok())
        return usageError(QStringLiteral("dump"), line.refusal());
    const QString path = line.positionals().constFirst();
    const bool derived = line.has(derivedOption);
    Result<QByteArray> bytes = readWholeFile(path);
    // A read error is carried over into the second result, so the single check below reports a
    // failed read and a failed conversion alike.
    Result<QByteArray> json = bytes ? dumpSessionJson(*bytes, derived) : Result<QByteArray>(bytes.error());
    if (!json) {
        printError(QStringLiteral("cannot read session %1: %2").arg(path, json.errorMessage()));
        return ExitFailure;
    }
    printOut(QString::fromUtf8(*json));
    return ExitSuccess;
}

// Goes from JSON text to a playlist to encoded bytes, and writes only as the last step. Text that
// cannot be read or parsed therefore leaves an existing session file as it was.
int import(const QStringList &arguments)
{
    // Both names are required, so positions 0 and 1 exist once ok() holds.
    const CommandLine line(arguments, {}, {QStringLiteral("JSON"), QStringLiteral("SESSION")});
    if (!line.ok())
        return usageError(QStringLiteral("import"), line.refusal());
    const QString &jsonPath = line.positionals()[0];
    const QString &sessionPath = line.positionals()[1];
    QByteArray text;
    // A lone "-" gets through CommandLine as a positional, unlike other arguments with a leading
    // dash. A file really called "-" can still be named as "./-".
    if (jsonPath == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            printError(QStringLiteral("cannot read standard input"));
            return ExitFailure;
        }
        // Reads until the input ends, so at a terminal the command waits for end of input.
        text = in.readAll();
    } else {
        Result<QByteArray> bytes = readWholeFile(jsonPath);
        if (!bytes) {
            printError(QStringLiteral("cannot read %1: %2").arg(jsonPath, bytes.errorMessage()));
            return ExitFailure;
        }
        text = *bytes;
    }
    Result<PlaylistPtr> playlist = sessionFromJson(text);
    // From here on both sources are treated alike; for standard input the message names "-" as the
    // file.
    if (!playlist) {
        printError(QStringLiteral("cannot import %1: %2").arg(jsonPath, playlist.errorMessage()));
        return ExitFailure;
    }
    // Written as given: the current item is not recomputed as an application save would.
    const Status written = writeWholeFileAtomically(sessionPath, encodeSession(**playlist));
    if (!written) {
        printError(QStringLiteral("cannot write session %1: %2").arg(sessionPath, written.errorMessage()));
        return ExitFailure;
    }
    return ExitSuccess;
}

// Loads the session as a playlist and prints one line per entry, in playlist order: the age, a
// space, the title. An empty playlist prints nothing and still succeeds.
int report(const QStringList &arguments)
{
    const QString unitsOption = QStringLiteral("--units");
    CommandLine line(arguments, {{unitsOption, 1}}, {QStringLiteral("SESSION")});
    // Stays empty without --units, and the playlist then keeps the units it was loaded with.
    std::optional<AgeUnits> units;
    if (line.has(unitsOption)) {
        units = ageUnitsFromRawText(line.value(unitsOption));
        // An unknown word is turned down as a usage error before the session is opened, so it ends
        // with exit code 2 and not 1.
        if (!units)
            line.refuse(QStringLiteral("--units: '%1' is not months, weeks, days or hours").arg(line.value(unitsOption)));
    }
    if (!line.ok())
        return usageError(QStringLiteral("report"), line.refusal());
    const QString path = line.positionals().constFirst();
    Result<PlaylistPtr> playlist = Playlist::load(path);
    if (!playlist) {
        printError(QStringLiteral("cannot read session %1: %2").arg(path, playlist.errorMessage()));
        return ExitFailure;
    }
    // Changes only the playlist in memory. This command never saves, so the choice lasts for this
    // one report.
    if (units)
        (*playlist)->setOwnAgeUnits(units);
    QString out;
    // The age text is asked of the playlist, not of the entry, which is how the units set above
    // can take effect.
    for (const PlaylistEntryPtr &entry : (*playlist)->items())
        out += (*playlist)->ageText(*entry) + QLatin1Char(' ') + entry->title() + QLatin1Char('\n');
    printOut(out);
    return ExitSuccess;
}

// The three commands share this file but register separately, each with its own usage line; the
// name given here must match the one its function passes to usageError.
const CliCommandRegistration dumpCommand({QStringLiteral("dump"), QStringLiteral("dump SESSION [--derived]"),
                                          QStringLiteral("the session file as JSON"), dump});
const CliCommandRegistration importCommand({QStringLiteral("import"), QStringLiteral("import JSON SESSION"),
                                            QStringLiteral("write a session file from JSON (- reads stdin)"), import});
const CliCommandRegistration reportCommand({QStringLiteral("report"),
                                            QStringLiteral("report SESSION [--units months|weeks|days|hours]"),
                                            QStringLiteral("age and title of every entry"), report});

} // namespace

} // namespace listra::cli
