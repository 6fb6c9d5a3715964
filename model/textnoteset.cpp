#include "model/textnoteset.h"

#include "model/formattime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <cstdio>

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

// UTF-8 when the bytes are valid UTF-8; UTF-16 or UTF-32 when a byte-order mark (or the
// leading "/" of the path line) says so; otherwise the common Western 8-bit encoding, which
// accepts every byte, so no file's notes are lost to its encoding.
QString decode(const QByteArray &bytes, bool *isUtf8)
{
    *isUtf8 = true;
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(bytes, u'/');
    if (detected && *detected != QStringConverter::Utf8) {
        QStringDecoder decoder(*detected);
        *isUtf8 = false;
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8); // skips a byte-order mark
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    *isUtf8 = false;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    return fromWindows1252(rest);
}

bool isBlank(QStringView piece)
{
    for (const QChar c : piece) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

void printCantWrite(const QUrl &url)
{
    const QByteArray line = "can't write " + url.toString(QUrl::FullyEncoded).toUtf8() + "\n\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

bool isSameFile(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    return infoA.exists() && infoB.exists() && infoA.canonicalFilePath() == infoB.canonicalFilePath();
}

Status writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Error{QStringLiteral("Can't write %1: %2").arg(path, file.errorString())};
    return {};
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
    if (!info.exists() || isSameFile(path, _mp3URL.toLocalFile()))
        return;
    // A pipe or device under that name would block or never end; only plain files are read.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        _backUpBeforeSave = true;
        return;
    }
    FileContent content = parse(file.readAll());
    _notes = std::move(content.notes);
    _backUpBeforeSave = content.keepsOtherText || !content.isUtf8;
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

QString TextNoteSet::backupPath() const
{
    return _textURL.toLocalFile() + QStringLiteral(".bak");
}

Status TextNoteSet::save()
{
    const QString path = _textURL.toLocalFile();
    Status status;
    if (path.isEmpty() || !_textURL.isLocalFile()) {
        status = Error{QStringLiteral("The audio file has no place for notes: %1").arg(_mp3URL.toString())};
    } else if (isSameFile(path, _mp3URL.toLocalFile())) {
        // An audio file named like its own notes file ("x.txt") must not be overwritten by them.
        status = Error{QStringLiteral("The notes file would replace the audio file %1").arg(path)};
    } else if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        status = Error{QStringLiteral("%1 is not a plain file").arg(path)};
    } else if (_backUpBeforeSave && QFileInfo::exists(path) && !QFileInfo::exists(backupPath())) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            status = Error{QStringLiteral("Can't keep a copy of %1: %2").arg(path, old.errorString())};
        else
            status = writeAtomically(backupPath(), old.readAll());
    }
    if (status)
        status = writeAtomically(path, fileText().toUtf8());
    if (!status) {
        printCantWrite(_textURL);
        return status;
    }
    _backUpBeforeSave = false;
    _altered = false;
    return status;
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
