/*
 * Extracts the waveform levels of an audio file, prints them with their maximum as JSON and, when
 * asked, draws the same levels as a PNG. The JSON goes out before the picture is attempted, so a
 * PNG that cannot be written makes the command fail with the levels already on stdout.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"

#include "waveform/samplesextractor.h"
#include "waveform/waveformpngwriter.h"

#include <cmath>

namespace listra::cli {

namespace {

// JSON has no notation for infinity or NaN, so such a level is written as null and keeps its place
// in the array.
QString jsonNumber(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // Nine significant digits give back the same float when read.
    return QString::number(double(value), 'g', 9);
}

int runWaveform(const QStringList &arguments)
{
    const QString pointsOption = QStringLiteral("--points");
    const QString heightOption = QStringLiteral("--height");
    const QString pngOption = QStringLiteral("--png");
    const QString sequentialOption = QStringLiteral("--sequential");
    CommandLine line(arguments, {{pointsOption, 1}, {heightOption, 1}, {pngOption, 1}, {sequentialOption, 0}},
                     {QStringLiteral("AUDIO")});
    line.require(pointsOption, QStringLiteral("N"));
    // The fallback 1 only keeps the range check below quiet: an absent or malformed --points has
    // already been refused, and 1 raises no second complaint. For --height, 100 is a real default.
    const int points = line.wholeNumber(pointsOption).value_or(1);
    const int height = line.wholeNumber(heightOption).value_or(100);
    // One check serves both options: "--height 0" is refused with "--height 0 is less than 1".
    for (const auto &[option, value] : {std::pair{pointsOption, points}, std::pair{heightOption, height}}) {
        if (value < 1)
            line.refuse(QStringLiteral("%1 %2 is less than 1").arg(option, line.value(option)));
    }
    if (!line.ok())
        return usageError(QStringLiteral("waveform"), line.refusal());
    const QString audio = line.positionals().constFirst();
    const QString pngPath = line.value(pngOption);
    const bool sequential = line.has(sequentialOption);

    const auto outcome = SamplesExtractor::extractNow(
        audio, std::nullopt, points, sequential ? SamplesExtractor::Mode::Sequential : SamplesExtractor::Mode::Parallel);
    if (const auto *error = std::get_if<SamplesExtractorError>(&outcome)) {
        printError(error->description());
        return ExitFailure;
    }
    // The outcome can be neither an error nor levels, so this second test is needed before the
    // result is used.
    const auto *result = std::get_if<SamplesExtractor::Levels>(&outcome);
    if (!result) {
        printError(QStringLiteral("%1: no waveform (the track gives no sample rate)").arg(audio));
        return ExitFailure;
    }

    QString json = QStringLiteral("{\"levels\": [");
    // A rough guess of twelve characters per level, to save regrowing the string; longer text
    // still fits.
    json.reserve(int(result->levels.size()) * 12 + 64);
    for (std::size_t i = 0; i < result->levels.size(); ++i) {
        if (i > 0)
            json += QStringLiteral(", ");
        json += jsonNumber(result->levels[i]);
    }
    json += QStringLiteral("], \"sampleMax\": %1}\n").arg(jsonNumber(result->sampleMax));
    printOut(json);
    // Damage is reported on stderr but does not change the exit code.
    if (result->damage)
        printError(QStringLiteral("%1: %2").arg(audio, *result->damage));

    // Empty when --png was not given.
    if (!pngPath.isEmpty()) {
        if (const Status written = writeWaveformPng(result->levels, result->sampleMax, SamplesExtractor::noiseFloor(),
                                                                points, height, pngPath);
            !written) {
            printError(written.errorMessage());
            return ExitFailure;
        }
    }
    return ExitSuccess;
}

} // namespace

static CliCommandRegistration waveformRegistration(
    {QStringLiteral("waveform"), QStringLiteral("waveform AUDIO --points N [--png OUT] [--height H] [--sequential]"),
     QStringLiteral("print the waveform levels of a file as JSON, optionally drawn as PNG"), runWaveform});

} // namespace listra::cli
