/*
 * Turns the transcript found for one audio file into a JSON array on standard output. Arguments
 * and file are checked first, then the whole document is built in a JsonWriter and printed in one
 * go, so a run that fails prints no partial JSON. A static registration object ties the function
 * to its command name and usage text.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"
#include "cli/jsonwriter.h"

#include "model/transcriptreader.h"

#include <QFileInfo>

namespace listra::cli {

namespace {

int runTranscript(const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {QStringLiteral("AUDIO")});
    if (!line.ok())
        return usageError(QStringLiteral("transcript"), line.refusal());
    const QFileInfo audio(line.positionals().constFirst());
    if (!audio.isFile()) {
        printError(QStringLiteral("%1: no such file").arg(audio.filePath()));
        return ExitFailure;
    }
    const Result<Transcript> transcript = readTranscriptBeside(audio.absoluteFilePath());
    if (!transcript) {
        printError(transcript.errorMessage());
        return ExitFailure;
    }
    // A damaged file still gives what could be read; where it went wrong goes to stderr.
    if (const std::optional<TranscriptFlaw> &flaw = transcript->flaw())
        printError(QStringLiteral("%1 line %2: %3").arg(QFileInfo(transcript->path()).fileName()).arg(flaw->line).arg(flaw->reason));

    // A flaw does not change the exit code: the cues that could be read are printed and the run
    // counts as a success.
    JsonWriter json;
    json.beginArray();
    for (const TranscriptCue &cue : transcript->cues()) {
        json.beginObject();
        json.key(QStringLiteral("start"));
        json.number(cue.start);
        json.key(QStringLiteral("end"));
        // A cue without an end keeps the key with null, so each object has the same three keys.
        if (cue.end)
            json.number(*cue.end);
        else
            json.null();
        json.key(QStringLiteral("text"));
        json.string(cue.text);
        json.endObject();
    }
    json.endArray();
    // The writer's text stops at the closing bracket, so the final newline is added here; a
    // transcript without cues prints [].
    printOut(QString::fromUtf8(json.text()) + u'\n');
    return ExitSuccess;
}

} // namespace

static CliCommandRegistration transcriptRegistration(
    {QStringLiteral("transcript"), QStringLiteral("transcript AUDIO"),
     QStringLiteral("print the cues of the transcript beside an audio file (.srt, .vtt, .lrc) as JSON"),
     runTranscript});

} // namespace listra::cli
