/*
 * Reads the notes beside an audio file into a list, lets callers change that list, and writes it
 * back. The constructor derives the notes path and reads the file through parse(), which save()
 * uses again by way of keepWhatTheWriterDrops() to judge the file it is about to replace. Adding,
 * removing and inserting set _altered; only a successful save() or removeFile() clears it. In a
 * save the checks, the backup and the write run in that order, and a failure at one step stops the
 * later ones.
 */
#include "model/textnoteset.h"

#include "model/fileio.h"
#include "model/siblingpath.h"
#include "model/textdecoding.h"
#include "model/formattime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace listra {

namespace {

bool isControl(QChar c)
{
    // Covers tab, carriage return and line feed alike, so parse() splits at each of them and
    // oneLine() blanks the same set.
    return c.category() == QChar::Other_Control;
}

// Control characters would end the line they stand in and make the file read back differently.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (isControl(c))
            c = u' ';
    }
    return text;
}

bool isBlank(QStringView piece)
{
    for (const QChar c : piece) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool isSameFile(const QString &a, const QString &b)
{
    // Comparing cleaned paths also works for files that do not exist yet; the canonical paths
    // below see through symbolic links.
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    // canonicalFilePath() is empty for a missing file, so without the exists() checks two missing
    // files would count as the same.
    return infoA.exists() && infoB.exists() && infoA.canonicalFilePath() == infoB.canonicalFilePath();
}

QString quoted(const QString &path)
{
    return QStringLiteral("\u201C%1\u201D").arg(path);
}

Result<QByteArray> readNotesFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this check a cut-off file would
    // pass for the whole one, also in the backup.
    if (file.error() != QFileDevice::NoError)
        return Error{file.errorString()};
    return bytes;
}

} // namespace

TextNoteSet::TextNoteSet(const QUrl &mp3URL) : _mp3URL(mp3URL), _textURL(textURLFor(mp3URL))
{
    read();
}

QUrl TextNoteSet::textURLFor(const QUrl &mp3URL)
{
    const QString path = siblingPath(mp3URL.toLocalFile(), u".txt");
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

TextNoteSet::FileContent TextNoteSet::parse(const QByteArray &bytes)
{
    FileContent content;
    // The leading "/" of the path line tells UTF-16 and UTF-32 without a byte-order mark.
    const QString text = decodeText(bytes, u'/', &content.isUtf8);

    // The first line names the audio file. Paths may hold anything a stamp looks like
    // ("Rec 10:30"), so it is never read as a note.
    qsizetype start = 0;
    if (text.startsWith(u'/')) {
        // Only the line's end stops the skip; another control character in the path does not,
        // since the rest of the path could look like a note.
        while (start < text.size() && text[start] != u'\n' && text[start] != u'\r')
            ++start;
    }
    const qsizetype size = text.size();
    // With <= the last piece is handled even when it is empty: for "ab\n" the starts are 0, 3 and
    // then 4, which ends the loop.
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isControl(text[end]))
            ++end;
        const QString piece = text.sliced(start, end - start);
        start = end + 1;
        // The empty piece between "\r" and "\n" ends here and does not count as text worth a
        // backup.
        if (isBlank(piece))
            continue;
        bool keptWhole = true;
        // A tab also ends a piece: "1:05 a", a tab and "b" give the note "a" at 65 seconds and a
        // piece "b" without a stamp, which sets keepsOtherText.
        if (TextNotePtr note = TextNote::fromLine(piece, &keptWhole))
            content.notes.append(std::move(note));
        else
            keptWhole = false;
        if (!keptWhole)
            content.keepsOtherText = true;
    }
    return content;
}

void TextNoteSet::read()
{
    if (_textURL.isEmpty())
        return;
    const QString path = _textURL.toLocalFile();
    const QFileInfo info(path);
    // A pipe or device under that name would block or never end; only plain files are read.
    if (!info.isFile() || isSameFile(path, _mp3URL.toLocalFile()))
        return;
    Result<QByteArray> bytes = readNotesFile(path);
    if (bytes)
        _notes = parse(*bytes).notes;
}

QString TextNoteSet::fileTextFor(const QUrl &mp3URL, const QList<TextNotePtr> &notes)
{
    QString text = oneLine(mp3URL.toLocalFile());
    text += u'\n';
    for (const TextNotePtr &note : notes) {
        text += formatTime(note->time, 0, 2);
        text += u' ';
        text += oneLine(note->text);
        text += u'\n';
    }
    return text;
}

QString TextNoteSet::backupPath(int number) const
{
    const QString notesPath = _textURL.toLocalFile();
    if (number <= 1)
        return notesPath + QStringLiteral(".bak");
    return QStringLiteral("%1.%2.bak").arg(notesPath).arg(number);
}

Status TextNoteSet::keepWhatTheWriterDrops(const QString &path) const
{
    if (!QFileInfo::exists(path))
        return {};
    // Read again now: the file may have been edited by hand since the set read it.
    Result<QByteArray> bytes = readNotesFile(path);
    if (!bytes)
        return Error{QStringLiteral("The notes file %1 was not rewritten: it could not be read to keep what it holds (%2).")
                         .arg(quoted(path), bytes.errorMessage())};
    const FileContent content = parse(*bytes);
    if (!content.keepsOtherText && content.isUtf8)
        return {};
    int number = 1;
    // Finds the last backup of an unbroken run: with .bak and .2.bak present it stops at 2, with
    // none it stays at 1. The number after it is therefore free.
    while (QFileInfo::exists(backupPath(number + 1)))
        ++number;
    const QString newest = backupPath(number);
    const QFileInfo newestInfo(newest);
    if (newestInfo.isFile()) {
        // Kept already by an earlier save whose rewrite did not happen.
        if (newestInfo.size() == bytes->size()) {
            const Result<QByteArray> kept = readNotesFile(newest);
            if (kept && *kept == *bytes)
                return {};
        }
        ++number;
    } else if (newestInfo.exists()) {
        ++number;
    }
    const QString backup = backupPath(number);
    if (Status kept = writeWholeFileAtomically(backup, *bytes); !kept)
        return Error{QStringLiteral("The notes file %1 was not rewritten: the lines Listra does not read could not be kept in %2 (%3).")
                         .arg(quoted(path), quoted(backup), kept.errorMessage())};
    return {};
}

Status TextNoteSet::save()
{
    const QString path = _textURL.toLocalFile();
    if (path.isEmpty() || !_textURL.isLocalFile())
        return Error{QStringLiteral("The audio file %1 has no place for notes.").arg(quoted(_mp3URL.toString()))};
    // An audio file named like its own notes file ("x.txt") must not be overwritten by them.
    if (isSameFile(path, _mp3URL.toLocalFile()))
        return Error{QStringLiteral("The notes of %1 were not written: their file would replace the audio file.").arg(quoted(path))};
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return Error{QStringLiteral("The notes file %1 was not written: it is not a plain file.").arg(quoted(path))};
    // This has to come before the write, which replaces the file holding those lines.
    if (Status kept = keepWhatTheWriterDrops(path); !kept)
        return kept;
    if (Status written = writeWholeFileAtomically(path, fileText().toUtf8()); !written)
        return Error{QStringLiteral("The notes file %1 could not be written: %2.").arg(quoted(path), written.errorMessage())};
    _altered = false;
    return {};
}

Status TextNoteSet::removeFile()
{
    const QString path = _textURL.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        _altered = false;
        return {};
    }
    // Only a notes file of its own is removed, never the audio file or something else there.
    if (isSameFile(path, _mp3URL.toLocalFile()) || !QFileInfo(path).isFile())
        return Error{QStringLiteral("The notes file %1 was not removed: it is not a notes file.").arg(quoted(path))};
    if (!QFile::remove(path))
        return Error{QStringLiteral("The notes file %1 could not be removed.").arg(quoted(path))};
    _altered = false;
    return {};
}

TextNotePtr TextNoteSet::addNote(double time, QString text)
{
    auto note = std::make_shared<TextNote>(time, std::move(text));
    _notes.insert(insertionIndex(time), note);
    _altered = true;
    return note;
}

void TextNoteSet::removeNote(qsizetype index)
{
    // The index must be that of an existing note; unlike in insertNote() it is not clamped.
    _notes.removeAt(index);
    _altered = true;
}

void TextNoteSet::insertNote(qsizetype index, TextNotePtr note)
{
    _notes.insert(std::clamp<qsizetype>(index, 0, _notes.size()), std::move(note));
    _altered = true;
}

qsizetype TextNoteSet::insertionIndex(double time) const
{
    // A note at an equal time is passed over: for notes at 10, 20 and 20 seconds, the time 20
    // gives index 3 and 15 gives index 1.
    for (qsizetype i = 0; i < _notes.size(); ++i) {
        if (_notes[i]->time > time)
            return i;
    }
    return _notes.size();
}

TextNotePtr TextNoteSet::noteNear(double time) const
{
    for (const TextNotePtr &note : _notes) {
        // Both bounds are exclusive: with 3 seconds each way a note at 60 matches between 57 and
        // 63 but not at either. List order decides, not nearness: with notes at 60 and 64, the
        // time 62.5 gives the one at 60.
        if (note->time - _preTrigger < time && time < note->time + _postTrigger)
            return note;
    }
    return nullptr;
}

} // namespace listra
