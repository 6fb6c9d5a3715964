/*
 * Turns the notes of the given entries into one text and writes it to a file the user names. The
 * work is split around the prompter's dialog: the first half settles which formats to offer and
 * what name to suggest, the second runs as a callback with the chosen path, takes the format from
 * its suffix, checks the target against each recording and writes. The format goes into the
 * settings only after a successful write.
 */
#include "app/notesexporter.h"

#include "app/prompter.h"
#include "model/fileio.h"
#include "model/notesexport.h"
#include "model/textnoteset.h"

#include <QFileInfo>
#include <QSettings>

namespace listra {

namespace {

const QString formatKey = QStringLiteral("notesExportFormat");

QString filterFor(NotesFormat format)
{
    switch (format) {
    case NotesFormat::SubRip: return NotesExporter::tr("SubRip subtitles (*.srt)");
    case NotesFormat::WebVtt: return NotesExporter::tr("WebVTT subtitles (*.vtt)");
    case NotesFormat::Markdown: return NotesExporter::tr("Markdown (*.md)");
    case NotesFormat::Csv: return NotesExporter::tr("CSV (*.csv)");
    }
    // Reached only by a value not listed above; without a default case, a compiler can point out a
    // format left out of the switch.
    return {};
}

} // namespace

void NotesExporter::exportNotes(const QList<PlaylistEntryPtr> &entries)
{
    if (entries.isEmpty() || !_prompter)
        return;
    const bool several = entries.size() > 1;
    // The format used last comes first; several recordings go into one document or table.
    NotesFormat preferred = notesFormatNamed(QSettings().value(formatKey).toString()).value_or(NotesFormat::SubRip);
    if (several && !holdsSeveralRecordings(preferred))
        preferred = NotesFormat::Markdown;
    // The preferred format heads the list and the loop skips it, so it is not offered twice: with
    // CSV remembered and one entry, the order is CSV, SubRip, WebVTT, Markdown.
    QList<NotesFormat> formats = {preferred};
    for (const NotesFormat format : {NotesFormat::SubRip, NotesFormat::WebVtt, NotesFormat::Markdown, NotesFormat::Csv}) {
        if (format != preferred && (!several || holdsSeveralRecordings(format)))
            formats.append(format);
    }
    const QString firstAudio = entries.constFirst()->url().toLocalFile();
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.objectName = QStringLiteral("exportNotesDialog");
    choice.title = tr("Export Notes");
    choice.acceptLabel = tr("Export");
    choice.folder = QFileInfo(firstAudio).absolutePath();
    for (const NotesFormat format : formats)
        choice.nameFilters.append(filterFor(format));
    choice.defaultSuffix = notesFormatExtension(preferred);
    // Never the transcript's own name: "Lesson 3.srt" beside the audio would become its transcript.
    choice.suggestedName = several ? tr("Notes.%1").arg(choice.defaultSuffix)
                                   : tr("%1 notes.%2").arg(entries.constFirst()->title(), choice.defaultSuffix);
    // The entries are captured by value, so the callback does not depend on the caller's list
    // still being there.
    _prompter->chooseFiles(choice, [this, entries, preferred](const QStringList &chosen) {
        if (chosen.isEmpty())
            return;
        const QString target = chosen.constFirst();
        // The suffix decides, not the filter picked in the dialog; an unknown or missing one falls
        // back on the preferred format.
        const NotesFormat format = notesFormatNamed(QFileInfo(target).suffix()).value_or(preferred);
        // Needed although the filters left these formats out: the user can still type a name
        // ending in ".srt".
        if (entries.size() > 1 && !holdsSeveralRecordings(format)) {
            _prompter->tell(tr("The notes of several files go into a Markdown or CSV file; “%1” is neither.")
                                .arg(QFileInfo(target).fileName()));
            return;
        }
        QList<NotedRecording> recordings;
        for (const PlaylistEntryPtr &entry : entries) {
            // Each recording is checked before anything is written, so one refusal leaves the
            // target as it was.
            if (const Status allowed = checkExportTarget(target, entry->url().toLocalFile()); !allowed) {
                _prompter->tell(allowed.errorMessage());
                return;
            }
            recordings.append({entry->title(), entry->noteSet().notes()});
        }
        if (const Status written = writeWholeFileAtomically(target, exportedNotes(recordings, format).toUtf8()); !written) {
            _prompter->tell(tr("The notes could not be exported to “%1”: %2.").arg(target, written.errorMessage()));
            return;
        }
        QSettings().setValue(formatKey, notesFormatExtension(format));
        _prompter->showStatus(tr("Notes exported to “%1”").arg(QFileInfo(target).fileName()));
    });
}

} // namespace listra
