#include "model/textnoteset.h"

#include "model/fileio.h"
#include "model/formattime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

namespace listra {

namespace {

bool isControl(QChar c)
{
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

// Windows-1252 for 0x80..0x9F; the five unassigned bytes keep their Latin-1 meaning.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(windows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when its first byte does
// not begin one (a stray continuation byte, an overlong form, a surrogate, a cut-off end).
qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; minimum = 0x80; code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; minimum = 0x800; code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; minimum = 0x10000; code = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// UTF-8, where each byte that begins no valid sequence stands for its Windows-1252 character:
// a file typed in UTF-8 with one stray byte keeps every other character, and a file wholly in
// the common Western 8-bit encoding reads as that encoding.
QString fromUtf8OrWindows1252(QByteArrayView bytes, bool *clean)
{
    *clean = true;
    QString text;
    text.reserve(bytes.size());
    qsizetype validFrom = 0;
    qsizetype i = 0;
    const auto flushValid = [&] {
        if (i > validFrom)
            text += QString::fromUtf8(bytes.sliced(validFrom, i - validFrom));
    };
    while (i < bytes.size()) {
        const qsizetype length = utf8SequenceLength(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        flushValid();
        *clean = false;
        text += fromWindows1252(bytes.sliced(i, 1));
        ++i;
        validFrom = i;
    }
    flushValid();
    return text;
}

// UTF-16 or UTF-32 when a byte-order mark (or the leading "/" of the path line) says so;
// otherwise UTF-8, with stray bytes read as Windows-1252, so no file's notes are lost to its
// encoding.
QString decode(const QByteArray &bytes, bool *isUtf8)
{
    *isUtf8 = true;
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(bytes, u'/');
    if (detected && *detected != QStringConverter::Utf8) {
        QStringDecoder decoder(*detected);
        *isUtf8 = false;
        return decoder.decode(bytes);
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    return fromUtf8OrWindows1252(rest, isUtf8);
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
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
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
    const QString path = mp3URL.toLocalFile();
    const qsizetype slash = path.lastIndexOf(u'/');
    QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return {};
    // A leading dot names a hidden file rather than starting an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && dot < name.size() - 1)
        name.truncate(dot);
    return QUrl::fromLocalFile(path.left(slash + 1) + name + QStringLiteral(".txt"));
}

TextNoteSet::FileContent TextNoteSet::parse(const QByteArray &bytes)
{
    FileContent content;
    const QString text = decode(bytes, &content.isUtf8);

    // The first line names the audio file. Paths may hold anything a stamp looks like
    // ("Rec 10:30"), so it is never read as a note.
    qsizetype start = 0;
    if (text.startsWith(u'/')) {
        while (start < text.size() && text[start] != u'\n' && text[start] != u'\r')
            ++start;
    }
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isControl(text[end]))
            ++end;
        const QString piece = text.sliced(start, end - start);
        start = end + 1;
        if (isBlank(piece))
            continue;
        bool keptWhole = true;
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
    if (Status kept = keepWhatTheWriterDrops(path); !kept)
        return kept;
    if (Status written = writeWholeFileAtomically(path, fileText().toUtf8()); !written)
        return Error{QStringLiteral("The notes file %1 could not be written: %2.").arg(quoted(path), written.errorMessage())};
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
    _notes.removeAt(index);
    _altered = true;
}

qsizetype TextNoteSet::insertionIndex(double time) const
{
    for (qsizetype i = 0; i < _notes.size(); ++i) {
        if (_notes[i]->time > time)
            return i;
    }
    return _notes.size();
}

TextNotePtr TextNoteSet::noteNear(double time) const
{
    for (const TextNotePtr &note : _notes) {
        if (note->time - _preTrigger < time && time < note->time + _postTrigger)
            return note;
    }
    return nullptr;
}

} // namespace listra
