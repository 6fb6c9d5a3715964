/*
 * Reports on audio files, either as a line with duration and path or as one JSON object per line.
 * The files are handled in the order given, and one that cannot be read does not stop the rest; it
 * only turns the exit code into a failure. In JSON mode the duration is probed first, and the
 * details are read only if that worked. Errors and lesser problems go to stderr, so stdout keeps
 * one line per file.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"
#include "cli/jsonwriter.h"

#include "media/audioprobe.h"
#include "media/trackdetails.h"

namespace listra::cli {

namespace {

// One line of JSON for the file: what it holds and how long it is, or why it is not audio.
QByteArray describe(const QString &path, bool *isAudio)
{
    JsonWriter json(JsonWriter::Layout::OneLine);
    json.beginObject();
    json.key(QStringLiteral("path"));
    json.string(path);
    const Result<double> duration = media::probeDurationSeconds(path);
    // A failed probe is carried over as the error of details, so one check below covers both steps
    // and names the first that failed.
    Result<media::TrackDetails> details = duration ? media::readTrackDetails(path) : Result<media::TrackDetails>(duration.error());
    *isAudio = details.ok();
    // The object is still closed properly, with just the path and the error, so a reader can parse
    // this line like the others.
    if (!details) {
        printError(details.errorMessage());
        json.key(QStringLiteral("error"));
        json.string(details.errorMessage());
        json.endObject();
        return json.text();
    }
    media::TrackDetails &track = details.value();
    // The chapters are fitted to the probed duration, and what is found on the way joins
    // track.problems. This has to come before the loop that prints the problems, or those would be
    // lost.
    track.chapters = media::chaptersWithin(std::move(track.chapters), *duration, &track.problems);
    for (const QString &problem : track.problems)
        printError(QStringLiteral("%1: %2").arg(path, problem));

    json.key(QStringLiteral("duration"));
    json.number(*duration);
    json.key(QStringLiteral("codec"));
    json.string(track.codec);
    json.key(QStringLiteral("sampleRate"));
    json.integer(track.sampleRate);
    json.key(QStringLiteral("channels"));
    json.integer(track.channels);
    json.key(QStringLiteral("bitRate"));
    // An unknown bit rate keeps its key with null as the value, unlike empty tags and missing
    // replay gain, whose keys are left out.
    if (track.bitRate > 0)
        json.integer(track.bitRate);
    else
        json.null();

    json.key(QStringLiteral("tags"));
    json.beginObject();
    const media::TrackTags &tags = track.tags;
    // The first pair fixes the element type and the braces after it convert to that type. The
    // values are pointers, so the strings are not copied. The order here is the order in the
    // output.
    for (const auto &[name, value] : {std::pair{"title", &tags.title}, {"artist", &tags.artist}, {"album", &tags.album},
                                      {"track", &tags.track}, {"date", &tags.date}, {"genre", &tags.genre},
                                      {"comment", &tags.comment}}) {
        if (value->isEmpty())
            continue;
        json.key(QLatin1String(name));
        json.string(*value);
    }
    json.endObject();

    json.key(QStringLiteral("chapters"));
    json.beginArray();
    for (const media::Chapter &chapter : track.chapters) {
        json.beginObject();
        json.key(QStringLiteral("start"));
        json.number(chapter.startSeconds);
        json.key(QStringLiteral("end"));
        json.number(chapter.endSeconds);
        json.key(QStringLiteral("title"));
        json.string(chapter.title);
        json.endObject();
    }
    json.endArray();

    json.key(QStringLiteral("cover"));
    json.boolean(track.hasCover);
    if (track.replayGain) {
        json.key(QStringLiteral("replayGain"));
        json.beginObject();
        json.key(QStringLiteral("trackGain"));
        json.number(track.replayGain->trackGainDb);
        if (track.replayGain->trackPeak) {
            json.key(QStringLiteral("trackPeak"));
            json.number(*track.replayGain->trackPeak);
        }
        json.endObject();
    }
    json.endObject();
    return json.text();
}

int runProbe(const QStringList &arguments)
{
    const QString jsonOption = QStringLiteral("--json");
    const CommandLine line(arguments, {{jsonOption, 0}}, {QStringLiteral("AUDIO")}, true);
    if (!line.ok())
        return usageError(QStringLiteral("probe"), line.refusal());
    // Once set to failure this is never set back, so a good file after a bad one does not hide the
    // bad one.
    int exitCode = ExitSuccess;
    for (const QString &path : line.positionals()) {
        if (line.has(jsonOption)) {
            bool isAudio = false;
            printOut(QString::fromUtf8(describe(path, &isAudio)) + QLatin1Char('\n'));
            if (!isAudio)
                exitCode = ExitFailure;
            continue;
        }
        const auto duration = media::probeDurationSeconds(path);
        if (duration) {
            // 83.4567 seconds prints as 83.457. The path is filled in last, so a percent sign with
            // a digit in a file name is not taken for a placeholder.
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
    {QStringLiteral("probe"), QStringLiteral("probe AUDIO... [--json]"),
     QStringLiteral("print each file's duration in seconds, or ? when it is not audio; with --json, a line of "
                    "JSON per file with its codec, tags, chapters and cover"),
     runProbe});

} // namespace listra::cli
