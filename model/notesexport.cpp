/*
 * Turns recordings and their timed notes into the text of an export, and tells whether a target
 * path would land on one of a recording's own files. exportedNotes picks one of three writers by
 * format; each builds the whole text in memory and nothing here writes to disk. The writers sort a
 * copy of the notes first, so the caller's lists keep their order. checkExportTarget is not called
 * from the writing side, so a caller has to ask it before storing the text.
 */
#include "model/notesexport.h"

#include "model/formattime.h"
#include "model/siblingpath.h"
#include "model/transcriptreader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

QList<TextNotePtr> inTimeOrder(QList<TextNotePtr> notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TextNotePtr &a, const TextNotePtr &b) { return a->time < b->time; });
    return notes;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// "01:02:03,450" (SubRip) or "01:02:03.450" (WebVTT), to the millisecond.
QString cueClock(double seconds, QChar separator)
{
    // Rounding once to whole milliseconds and cutting each field from that one total lets a carry
    // reach all of them: 59.9996 s becomes 60000 and reads 00:01:00, not 60 seconds. Negative
    // times count as zero. Hours do not wrap; past 99 they simply take more digits.
    const auto total = std::llround(std::max(seconds, 0.0) * 1000.0);
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(total / 3'600'000, 2, 10, QLatin1Char('0'))
        .arg(total / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(total / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(total % 1000, 3, 10, QLatin1Char('0'));
}

// WebVTT reads "<" as a tag, "&" as an entity and "-->" as a time line.
QString vttEscaped(QString text)
{
    // The ampersand has to go first: replaced last, it would escape the ampersands that the other
    // two replacements put in.
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

QString subtitles(const QList<TextNotePtr> &notes, NotesFormat format)
{
    const bool vtt = format == NotesFormat::WebVtt;
    QString out = vtt ? QStringLiteral("WEBVTT\n\n") : QString();
    const QList<TextNotePtr> ordered = inTimeOrder(notes);
    int number = 0;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const TextNote &note = *ordered[i];
        // A blank note gets no cue and uses up no number, yet it still ends the cue before it,
        // because the search below looks at blank notes too.
        if (isBlank(note.text))
            continue;
        double end = note.time + noteCueSeconds;
        // Asks for a strictly later time, so notes that share a time do not cut each other to
        // nothing. With notes at 10, 10 and 12 s, both cues at 10 run to 12; if the third note
        // were at 20 s, they would stop at 15.
        const auto later = std::find_if(ordered.begin() + i + 1, ordered.end(),
                                        [&](const TextNotePtr &other) { return other->time > note.time; });
        if (later != ordered.end())
            end = std::min(end, (*later)->time);
        const QChar separator = vtt ? u'.' : u',';
        if (!vtt)
            out += QString::number(++number) + u'\n';
        out += cueClock(note.time, separator) + QStringLiteral(" --> ") + cueClock(end, separator) + u'\n';
        out += (vtt ? vttEscaped(note.text.trimmed()) : note.text.trimmed()) + QStringLiteral("\n\n");
    }
    return out;
}

QString markdown(const QList<NotedRecording> &recordings)
{
    QString out;
    for (const NotedRecording &recording : recordings) {
        if (!out.isEmpty())
            out += u'\n';
        out += QStringLiteral("# ") + recording.title + QStringLiteral("\n\n");
        for (const TextNotePtr &note : inTimeOrder(recording.notes)) {
            out += QStringLiteral("- ") + formatTime(note->time, 0, 1);
            // A note without text still gets its line, with the time alone.
            if (!isBlank(note->text))
                out += u' ' + note->text.trimmed();
            out += u'\n';
        }
    }
    return out;
}

QString csvField(const QString &text)
{
    // Text with outer white space is quoted too, so that the spaces plainly belong to the field.
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
        || text.contains(u'\r') || text != text.trimmed();
    if (!needsQuotes)
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString csv(const QList<NotedRecording> &recordings)
{
    // One flag decides both the header and the rows, which keeps the number of columns the same
    // throughout. An empty list gives the two-column header alone.
    const bool several = recordings.size() > 1;
    QString out = several ? QStringLiteral("title,seconds,text\r\n") : QStringLiteral("seconds,text\r\n");
    for (const NotedRecording &recording : recordings) {
        for (const TextNotePtr &note : inTimeOrder(recording.notes)) {
            if (several)
                out += csvField(recording.title) + u',';
            // QString::number writes a decimal point whatever the locale, so the number never
            // brings in a comma of its own.
            out += QString::number(note->time, 'g', 12) + u',' + csvField(note->text) + QStringLiteral("\r\n");
        }
    }
    return out;
}

bool isSameFile(const QString &a, const QString &b)
{
    // Comparing the paths as text also works for a target that does not exist yet.
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    // Canonical paths catch two names that lead to one file through a symbolic link. They are
    // empty for a missing file, so without the exists() tests two missing files would pass for the
    // same one.
    return infoA.exists() && infoB.exists() && infoA.canonicalFilePath() == infoB.canonicalFilePath();
}

} // namespace

Status checkExportTarget(const QString &targetPath, const QString &audioPath)
{
    const std::pair<QString, QString> kept[] = {
        {audioPath, QStringLiteral("the audio file")},
        {siblingPath(audioPath, u".txt"), QStringLiteral("its notes file")},
        {transcriptPathFor(audioPath), QStringLiteral("its transcript")},
    };
    for (const auto &[path, what] : kept) {
        if (!path.isEmpty() && isSameFile(targetPath, path))
            return Error{QStringLiteral("The notes were not exported: \u201C%1\u201D is %2.").arg(targetPath, what)};
    }
    return {};
}

std::optional<NotesFormat> notesFormatNamed(QStringView name)
{
    // Names are matched against the extensions themselves, ignoring case, so "SRT" is found as
    // well. A new format has to be added to this list to be found by name.
    for (const NotesFormat format : {NotesFormat::SubRip, NotesFormat::WebVtt, NotesFormat::Markdown, NotesFormat::Csv}) {
        if (name.compare(notesFormatExtension(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString notesFormatExtension(NotesFormat format)
{
    switch (format) {
    case NotesFormat::SubRip: return QStringLiteral("srt");
    case NotesFormat::WebVtt: return QStringLiteral("vtt");
    case NotesFormat::Markdown: return QStringLiteral("md");
    case NotesFormat::Csv: return QStringLiteral("csv");
    }
    return {};
}

bool holdsSeveralRecordings(NotesFormat format)
{
    return format == NotesFormat::Markdown || format == NotesFormat::Csv;
}

QString exportedNotes(const QList<NotedRecording> &recordings, NotesFormat format)
{
    switch (format) {
    case NotesFormat::SubRip:
    case NotesFormat::WebVtt:
        // With no recordings, SubRip gives an empty text and WebVTT its header alone.
        return subtitles(recordings.isEmpty() ? QList<TextNotePtr>() : recordings.constFirst().notes, format);
    case NotesFormat::Markdown:
        return markdown(recordings);
    case NotesFormat::Csv:
        return csv(recordings);
    }
    return {};
}

} // namespace listra
