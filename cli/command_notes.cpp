/*
 * Prints the notes kept for an audio file, after adding one if asked. The arguments are checked in
 * full first, then the audio file and the export target, and the note set is touched last, so a
 * refused command changes nothing. An added note is saved, and the set is then read again from the
 * same URL for printing. Both paths end in the same printing function, which chooses between JSON,
 * an export format on stdout and an export file.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"
#include "cli/jsonwriter.h"

#include "model/fileio.h"
#include "model/notesexport.h"
#include "model/playlistentry.h"
#include "model/textnoteset.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace listra::cli {

namespace {

// A set without notes gives an empty array, so the output is a JSON document in that case too.
void printJson(const TextNoteSet &set)
{
    JsonWriter json;
    json.beginArray();
    for (const TextNotePtr &note : set.notes()) {
        json.beginObject();
        json.key(QStringLiteral("time"));
        json.number(note->time);
        json.key(QStringLiteral("text"));
        json.string(note->text);
        json.endObject();
    }
    json.endArray();
    printOut(QString::fromUtf8(json.text()) + u'\n');
}

// The notes as JSON, or in an export format on stdout or written atomically to a file.
int printNotes(const TextNoteSet &set, std::optional<NotesFormat> format, const QString &outPath)
{
    if (!format) {
        printJson(set);
        return ExitSuccess;
    }
    const QString title = titleForFileName(QFileInfo(set.mp3URL().toLocalFile()).fileName());
    const QString text = exportedNotes({{title, set.notes()}}, *format);
    if (outPath.isEmpty()) {
        printOut(text);
        return ExitSuccess;
    }
    // When a note was added in the same command, it has already been saved by now: a failure here
    // returns ExitFailure but does not take the note back.
    if (const Status written = writeWholeFileAtomically(outPath, text.toUtf8()); !written) {
        printError(QStringLiteral("%1 could not be written: %2").arg(outPath, written.errorMessage()));
        return ExitFailure;
    }
    return ExitSuccess;
}

int runNotes(const QStringList &arguments)
{
    const QString addOption = QStringLiteral("--add");
    const QString formatOption = QStringLiteral("--format");
    const QString outOption = QStringLiteral("-o");
    // The number beside an option is how many values it takes. In "notes a.mp3 --add 12.5 Hello"
    // the option takes both 12.5 and Hello, which leaves a.mp3 as the one positional.
    CommandLine line(arguments, {{addOption, 2}, {formatOption, 1}, {outOption, 1}}, {QStringLiteral("AUDIO")});
    std::optional<NotesFormat> format;
    if (line.has(formatOption)) {
        format = notesFormatNamed(line.value(formatOption));
        if (!format)
            line.refuse(QStringLiteral("--format '%1' is not one of srt, vtt, md, csv").arg(line.value(formatOption)));
    }
    if (line.has(outOption) && !format)
        line.refuse(QStringLiteral("-o needs --format"));
    const std::optional<double> addSeconds = line.number(addOption);
    // Zero is allowed and puts the note at the very start.
    if (addSeconds && *addSeconds < 0)
        line.refuse(QStringLiteral("--add %1 is before the start of the file").arg(line.value(addOption)));
    if (!line.ok())
        return usageError(QStringLiteral("notes"), line.refusal());
    const std::optional<QString> audioPath = line.positionals().constFirst();
    // The text is the second of the two values, hence the last.
    const QString addText = line.has(addOption) ? line.values(addOption).constLast() : QString();
    const QString outPath = line.value(outOption);

    const QFileInfo audio(*audioPath);
    if (!audio.isFile()) {
        printError(QStringLiteral("%1: no such file").arg(*audioPath));
        return ExitFailure;
    }
    const QUrl url = QUrl::fromLocalFile(audio.absoluteFilePath());
    // This comes before the note is added and saved, so a target that is not allowed leaves the
    // notes as they were.
    if (!outPath.isEmpty()) {
        if (const Status allowed = checkExportTarget(outPath, url.toLocalFile()); !allowed) {
            printError(allowed.errorMessage());
            return ExitFailure;
        }
    }
    TextNoteSet set(url);
    if (!addSeconds)
        return printNotes(set, format, outPath);

    set.addNote(*addSeconds, addText);
    // Saving comes before printing, so a failed save prints no notes that are not stored.
    if (const Status saved = set.save(); !saved) {
        printError(saved.errorMessage());
        return ExitFailure;
    }
    // What the file now holds, as the next reader will see it.
    return printNotes(TextNoteSet(url), format, outPath);
}

} // namespace

static CliCommandRegistration notesRegistration(
    {QStringLiteral("notes"), QStringLiteral("notes AUDIO [--add SECONDS TEXT] [--format srt|vtt|md|csv [-o OUT]]"),
     QStringLiteral("print the notes of an audio file as JSON or in another format; --add inserts one and saves"),
     runNotes});

} // namespace listra::cli
