#include "cli/clicommand.h"

#include "waveform/samplesextractor.h"
#include "waveform/waveformpngwriter.h"

#include <cmath>

namespace listra::cli {

namespace {

QString jsonNumber(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // Nine significant digits give back the same float when read.
    return QString::number(double(value), 'g', 9);
}

int runWaveform(const QStringList &arguments)
{
    QString audio;
    QString pngPath;
    int points = -1;
    int height = 100;
    bool sequential = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        bool ok = true;
        if (argument == QLatin1String("--points") && i + 1 < arguments.size()) {
            points = arguments[++i].toInt(&ok);
        } else if (argument == QLatin1String("--height") && i + 1 < arguments.size()) {
            height = arguments[++i].toInt(&ok);
        } else if (argument == QLatin1String("--png") && i + 1 < arguments.size()) {
            pngPath = arguments[++i];
        } else if (argument == QLatin1String("--sequential")) {
            sequential = true;
        } else if (!argument.startsWith(QLatin1String("--")) && audio.isEmpty()) {
            audio = argument;
        } else {
            ok = false;
        }
        if (!ok)
            return usageError(QStringLiteral("waveform"));
    }
    if (audio.isEmpty() || points < 1 || height < 1)
        return usageError(QStringLiteral("waveform"));

    const auto outcome = SamplesExtractor::extractNow(
        audio, std::nullopt, points, sequential ? SamplesExtractor::Mode::Sequential : SamplesExtractor::Mode::Parallel);
    if (const auto *error = std::get_if<SamplesExtractorError>(&outcome)) {
        printError(error->description());
        return ExitFailure;
    }
    const auto *result = std::get_if<SamplesExtractor::Levels>(&outcome);
    if (!result) {
        printError(QStringLiteral("%1: no waveform (the track gives no sample rate)").arg(audio));
        return ExitFailure;
    }

    QString json = QStringLiteral("{\"levels\": [");
    json.reserve(int(result->levels.size()) * 12 + 64);
    for (std::size_t i = 0; i < result->levels.size(); ++i) {
        if (i > 0)
            json += QStringLiteral(", ");
        json += jsonNumber(result->levels[i]);
    }
    json += QStringLiteral("], \"sampleMax\": %1}\n").arg(jsonNumber(result->sampleMax));
    printOut(json);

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
