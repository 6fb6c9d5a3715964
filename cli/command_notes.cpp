/*
 * Prints an audio file's notes as JSON, after adding one when --add is given. The command line is
 * checked in full before the disk is touched. A new note goes into the set, the set is saved, and
 * a second set built from the same URL is printed in place of the one in memory.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"
#include "cli/jsonwriter.h"

#include "model/textnoteset.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace listra::cli {

namespace {

void printNotes(const TextNoteSet &set)
{
    // A set without notes still prints an array, just an empty one.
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

int runNotes(const QStringList &arguments)
{
    const QString addOption = QStringLiteral("--add");
    CommandLine line(arguments, {{addOption, 2}}, {QStringLiteral("AUDIO")});
    const std::optional<double> addSeconds = line.number(addOption);
    // Zero is accepted, so a note can sit at the very start.
    if (addSeconds && *addSeconds < 0)
        line.refuse(QStringLiteral("--add %1 is before the start of the file").arg(line.value(addOption)));
    if (!line.ok())
        return usageError(QStringLiteral("notes"), line.refusal());
    const std::optional<QString> audioPath = line.positionals().constFirst();
    // --add takes two values: the first was read above as the time, the last is the text.
    const QString addText = line.has(addOption) ? line.values(addOption).constLast() : QString();

    const QFileInfo audio(*audioPath);
    if (!audio.isFile()) {
        printError(QStringLiteral("%1: no such file").arg(*audioPath));
        return ExitFailure;
    }
    const QUrl url = QUrl::fromLocalFile(audio.absoluteFilePath());
    TextNoteSet set(url);
    // A malformed number has already ended the command, so no value here means --add was absent.
    // Nothing is saved on this path.
    if (!addSeconds) {
        printNotes(set);
        return ExitSuccess;
    }

    set.addNote(*addSeconds, addText);
    // If saving fails, stdout stays empty and only the error is reported.
    if (const Status saved = set.save(); !saved) {
        printError(saved.errorMessage());
        return ExitFailure;
    }
    // What the file now holds, as the next reader will see it.
    printNotes(TextNoteSet(url));
    return ExitSuccess;
}

} // namespace

static CliCommandRegistration notesRegistration(
    {QStringLiteral("notes"), QStringLiteral("notes AUDIO [--add SECONDS TEXT]"),
     QStringLiteral("print the notes of an audio file as JSON; --add inserts one and saves the notes file"),
     runNotes});

} // namespace listra::cli
