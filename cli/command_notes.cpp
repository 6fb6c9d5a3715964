#include "cli/clicommand.h"
#include "cli/jsonwriter.h"

#include "model/textnoteset.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace listra::cli {

namespace {

void printNotes(const TextNoteSet &set)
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

int runNotes(const QStringList &arguments)
{
    const QString name = QStringLiteral("notes");
    std::optional<QString> audioPath;
    std::optional<double> addSeconds;
    QString addText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--add")) {
            if (addSeconds || i + 2 >= arguments.size())
                return usageError(name);
            bool ok = false;
            const double seconds = arguments[i + 1].toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds < 0) {
                printError(QStringLiteral("not a time in seconds: '%1'").arg(arguments[i + 1]));
                return usageError(name);
            }
            addSeconds = seconds;
            addText = arguments[i + 2];
            i += 2;
        } else if (argument.startsWith(u'-') || audioPath) {
            return usageError(name);
        } else {
            audioPath = argument;
        }
    }
    if (!audioPath)
        return usageError(name);

    const QFileInfo audio(*audioPath);
    if (!audio.isFile()) {
        printError(QStringLiteral("%1: no such file").arg(*audioPath));
        return ExitFailure;
    }
    const QUrl url = QUrl::fromLocalFile(audio.absoluteFilePath());
    TextNoteSet set(url);
    if (!addSeconds) {
        printNotes(set);
        return ExitSuccess;
    }

    set.addNote(*addSeconds, addText);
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
