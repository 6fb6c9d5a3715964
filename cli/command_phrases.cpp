/*
 * Finds the phrases of an audio file and prints them as a JSON array of start and end times in
 * seconds. The command parses its arguments, lets PhraseFinder do the search in the chosen reading
 * mode, and builds the text only once that has succeeded, so a failure leaves stdout empty.
 */
#include "cli/clicommand.h"
#include "cli/commandline.h"

#include "waveform/phrasefinder.h"

#include <cmath>

namespace listra::cli {

namespace {

// Milliseconds are finer than the 5 ms windows the phrases are found in.
QString seconds(double value)
{
    // For example, 1.23456 becomes 1234.56, rounds to 1235 and prints as 1.235. The 'g' format
    // drops trailing zeros, so 2.0 prints as 2.
    return QString::number(std::round(value * 1000.0) / 1000.0, 'g', 12);
}

int runPhrases(const QStringList &arguments)
{
    const QString sequentialOption = QStringLiteral("--sequential");
    const CommandLine line(arguments, {{sequentialOption, 0}}, {QStringLiteral("AUDIO")});
    if (!line.ok())
        return usageError(QStringLiteral("phrases"), line.refusal());
    const QString audio = line.positionals().constFirst();
    const bool sequential = line.has(sequentialOption);

    const Result<PhraseList> found =
        PhraseFinder::find(audio, sequential ? ReadingMode::Sequential : ReadingMode::Parallel);
    if (!found) {
        printError(found.errorMessage());
        return ExitFailure;
    }
    QString json = QStringLiteral("[");
    // The separator goes before each element but the first; with no phrases the result is "[]".
    for (std::size_t i = 0; i < found->size(); ++i) {
        const Phrase &phrase = (*found)[i];
        if (i > 0)
            json += QStringLiteral(", ");
        json += QStringLiteral("{\"start\": %1, \"end\": %2}").arg(seconds(phrase.start), seconds(phrase.end));
    }
    json += QStringLiteral("]\n");
    printOut(json);
    return ExitSuccess;
}

} // namespace

static CliCommandRegistration phrasesRegistration(
    {QStringLiteral("phrases"), QStringLiteral("phrases AUDIO [--sequential]"),
     QStringLiteral("print the phrases of a file (what lies between its pauses) as JSON"), runPhrases});

} // namespace listra::cli
