#pragma once

#include "common/result.h"
#include "model/textnote.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace listra {

// The forms notes leave Listra in, for subtitle players, documents and spreadsheets.
enum class NotesFormat { SubRip, WebVtt, Markdown, Csv };

// "srt", "vtt", "md", "csv" (the extensions, without the dot); none for other names.
[[nodiscard]] std::optional<NotesFormat> notesFormatNamed(QStringView name);
[[nodiscard]] QString notesFormatExtension(NotesFormat format);
// Whether one file of the format can hold the notes of several recordings.
[[nodiscard]] bool holdsSeveralRecordings(NotesFormat format);

// The notes of one recording under its title.
struct NotedRecording {
    QString title;
    QList<TextNotePtr> notes;
};

// The exported text, notes in time order (notes at one time keep their order):
// - SubRip and WebVTT: one cue per note that has text, from its time to the next note's, at
//   most noteCueSeconds; they take the first recording only.
// - Markdown: the title as a heading, then "- 0:02 text" lines; several recordings follow one
//   another.
// - CSV: "seconds,text" rows (a title column first for several recordings), quoted where CSV
//   needs it, with CRLF line ends.
[[nodiscard]] QString exportedNotes(const QList<NotedRecording> &recordings, NotesFormat format);

inline constexpr double noteCueSeconds = 5.0;

// Refuses a target that is one of the files a recording is heard and read with: the audio
// file, its notes file or its transcript, which an export must never replace.
[[nodiscard]] Status checkExportTarget(const QString &targetPath, const QString &audioPath);

} // namespace listra
