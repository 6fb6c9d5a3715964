#include "model/transcriptreader.h"

#include "model/siblingpath.h"
#include "model/textdecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace listra {

namespace {

// A cue longer than this is cut: a file without blank lines would otherwise make one cue of
// all its text, which no pane can lay out.
constexpr qsizetype cueTextLimit = 10'000;

using Lines = std::vector<QStringView>;

// Lines end at CRLF, LF or a lone CR.
Lines splitLines(QStringView text)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.push_back(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(text.sliced(start));
    return lines;
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

// Unicode's control characters (category Cc), without a table look-up.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void skipSpaces(QStringView line, qsizetype &pos)
{
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
}

// A run of at most nine ASCII digits at pos; none when there is none or it is longer.
std::optional<qint64> readDigits(QStringView line, qsizetype &pos, qsizetype *count = nullptr)
{
    const qsizetype from = pos;
    qint64 value = 0;
    while (pos < line.size() && isAsciiDigit(line[pos])) {
        if (pos - from == 9)
            return std::nullopt;
        value = value * 10 + (line[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == from)
        return std::nullopt;
    if (count)
        *count = pos - from;
    return value;
}

// "[hours:]minutes:seconds[.fraction]" at pos, the fraction after a dot or a comma (SubRip
// writes a comma, WebVTT a dot, lyrics files either, or a colon with `colonFraction`).
std::optional<double> readClock(QStringView line, qsizetype &pos, bool colonFraction = false)
{
    qint64 fields[3] = {};
    int fieldCount = 0;
    for (;;) {
        const std::optional<qint64> field = readDigits(line, pos);
        if (!field)
            return std::nullopt;
        fields[fieldCount++] = *field;
        const bool colon = pos < line.size() && line[pos] == u':';
        const bool another = colon && pos + 1 < line.size() && isAsciiDigit(line[pos + 1]);
        if (!another || fieldCount == 3)
            break;
        // mm:ss:xx in a lyrics file is minutes, seconds and hundredths.
        if (colonFraction && fieldCount == 2)
            break;
        ++pos;
    }
    if (fieldCount < 2)
        return std::nullopt;
    qint64 whole = 0;
    for (int i = 0; i < fieldCount; ++i)
        whole = whole * 60 + fields[i];
    const bool separator = pos < line.size()
        && (line[pos] == u'.' || line[pos] == u',' || (colonFraction && line[pos] == u':'));
    if (!separator || pos + 1 >= line.size() || !isAsciiDigit(line[pos + 1]))
        return double(whole);
    ++pos;
    qsizetype digits = 0;
    const std::optional<qint64> fraction = readDigits(line, pos, &digits);
    if (!fraction)
        return std::nullopt;
    // In one division, so that 1.25 is read as the double nearest to it.
    static constexpr double powersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = powersOfTen[digits];
    return (double(whole) * scale + double(*fraction)) / scale;
}

struct TimeLine {
    double start = 0;
    double end = 0;
};

// "start --> end", then anything (SubRip's coordinates, WebVTT's cue settings).
std::optional<TimeLine> readTimeLine(QStringView line)
{
    qsizetype pos = 0;
    skipSpaces(line, pos);
    if (pos >= line.size() || !isAsciiDigit(line[pos]))
        return std::nullopt;
    const std::optional<double> start = readClock(line, pos);
    if (!start)
        return std::nullopt;
    skipSpaces(line, pos);
    if (!line.sliced(pos).startsWith(u"-->"))
        return std::nullopt;
    pos += 3;
    skipSpaces(line, pos);
    const std::optional<double> end = readClock(line, pos);
    if (!end)
        return std::nullopt;
    if (pos < line.size() && line[pos] != u' ' && line[pos] != u'\t')
        return std::nullopt;
    return TimeLine{*start, *end};
}

bool isIndexLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), isAsciiDigit);
}

// Tags (<i>, </font>, WebVTT's <c.loud> and <00:01.000>) and SubRip's {\an8} overrides are
// how the text looks, not what it says.
QString withoutMarkup(QString text)
{
    if (!text.contains(u'<') && !text.contains(u'{'))
        return text;
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'<' && (next.isLetter() || next == u'/' || isAsciiDigit(next))) {
            const qsizetype close = text.indexOf(u'>', i);
            const qsizetype lineEnd = text.indexOf(u'\n', i);
            if (close > 0 && (lineEnd < 0 || close < lineEnd)) {
                i = close + 1;
                continue;
            }
        } else if (c == u'{' && next == u'\\') {
            const qsizetype close = text.indexOf(u'}', i);
            if (close > 0) {
                i = close + 1;
                continue;
            }
        }
        plain += c;
        ++i;
    }
    return plain;
}

QString withEntitiesDecoded(QString text)
{
    if (!text.contains(u'&'))
        return text;
    static const std::pair<const char16_t *, const char16_t *> entities[] = {
        {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&nbsp;", u"\u00a0"},
        {u"&lrm;", u"\u200e"}, {u"&rlm;", u"\u200f"}, {u"&amp;", u"&"},
    };
    for (const auto &[entity, character] : entities)
        text.replace(QString::fromUtf16(entity), QString::fromUtf16(character));
    return text;
}

// Collects the cues of one file and remembers its first flaw.
class CueCollector final {
public:
    void flaw(int line, const QString &reason)
    {
        if (!_flaw)
            _flaw = TranscriptFlaw{line, reason};
    }

    // The text of a cue from its lines, without control characters (a file with binary bytes
    // in it) and cut at the limit.
    QString cueText(const std::vector<QStringView> &lines, int firstLine)
    {
        QString text;
        bool cut = false;
        for (const QStringView line : lines) {
            if (!text.isEmpty())
                text += u'\n';
            const qsizetype room = cueTextLimit - text.size();
            if (line.size() > room) {
                text += line.first(std::max<qsizetype>(room, 0));
                cut = true;
                break;
            }
            text += line;
        }
        if (cut)
            flaw(firstLine, QStringLiteral("a cue longer than %1 characters, cut there").arg(cueTextLimit));
        bool binary = false;
        for (QChar &c : text) {
            if (c == u'\t') {
                c = u' ';
            } else if (c != u'\n' && isControl(c)) {
                c = QChar(0xFFFD);
                binary = true;
            }
        }
        if (binary) {
            text.remove(QChar(0xFFFD));
            flaw(firstLine, QStringLiteral("bytes that are not text"));
        }
        return text.trimmed();
    }

    // A cue of SubRip or WebVTT, checked against the one before it in the file.
    void add(const TimeLine &times, QString text, int line)
    {
        TranscriptCue cue{times.start, times.end, std::move(text)};
        if (times.end < times.start) {
            flaw(line, QStringLiteral("a cue that ends before it starts"));
            cue.end.reset();
        }
        if (!_cues.empty()) {
            const TranscriptCue &previous = _cues.back();
            if (cue.start < previous.start) {
                flaw(line, QStringLiteral("a cue that starts before the one above it"));
                _unordered = true;
            } else if (previous.end && cue.start < *previous.end) {
                flaw(line, QStringLiteral("a cue that overlaps the one above it"));
            }
        }
        _cues.push_back(std::move(cue));
    }

    std::vector<TranscriptCue> take()
    {
        if (_unordered)
            std::stable_sort(_cues.begin(), _cues.end(),
                             [](const TranscriptCue &a, const TranscriptCue &b) { return a.start < b.start; });
        return std::move(_cues);
    }
    std::optional<TranscriptFlaw> takeFlaw() { return std::move(_flaw); }

private:
    std::vector<TranscriptCue> _cues;
    std::optional<TranscriptFlaw> _flaw;
    bool _unordered = false;
};

// The next line that starts a cue: a time line, or a number right above one.
bool startsCue(const Lines &lines, std::size_t i)
{
    if (readTimeLine(lines[i]))
        return true;
    return isIndexLine(lines[i]) && i + 1 < lines.size() && readTimeLine(lines[i + 1]);
}

// A cue's text: the lines up to a blank one, or up to the next cue when the blank line is missing.
std::vector<QStringView> textLines(const Lines &lines, std::size_t &i)
{
    std::vector<QStringView> text;
    while (i < lines.size() && !isBlank(lines[i]) && !startsCue(lines, i))
        text.push_back(lines[i++]);
    return text;
}

// Passes the rest of a block that gives no cue, stopping at the next cue even without a blank line.
void skipBlock(const Lines &lines, std::size_t &i)
{
    ++i;
    while (i < lines.size() && !isBlank(lines[i]) && !startsCue(lines, i))
        ++i;
}

int lineNumber(std::size_t index)
{
    return int(std::min<std::size_t>(index + 1, std::size_t(INT32_MAX)));
}

// Blocks of a number, a time line and the text, separated by blank lines.
void readSubRip(const Lines &lines, CueCollector &cues)
{
    std::size_t i = 0;
    while (i < lines.size()) {
        if (isBlank(lines[i])) {
            ++i;
            continue;
        }
        if (isIndexLine(lines[i]) && i + 1 < lines.size() && readTimeLine(lines[i + 1]))
            ++i;
        const std::optional<TimeLine> times = readTimeLine(lines[i]);
        if (!times) {
            cues.flaw(lineNumber(i), QStringLiteral("text where a time line should be"));
            skipBlock(lines, i);
            continue;
        }
        const int timeLine = lineNumber(i);
        ++i;
        const std::vector<QStringView> text = textLines(lines, i);
        cues.add(*times, withoutMarkup(cues.cueText(text, timeLine)), timeLine);
    }
}

bool startsWithWord(QStringView line, QStringView word)
{
    return line.startsWith(word) && (line.size() == word.size() || line[word.size()] == u' ' || line[word.size()] == u'\t');
}

// "WEBVTT" and its header, then blocks: cues (an optional identifier, the time line, the text)
// and the NOTE, STYLE and REGION blocks, which hold no cue.
void readWebVtt(const Lines &lines, CueCollector &cues)
{
    std::size_t i = 0;
    if (lines.empty() || !startsWithWord(lines[0], u"WEBVTT"))
        cues.flaw(1, QStringLiteral("no WEBVTT line at the top"));
    else
        skipBlock(lines, i);
    while (i < lines.size()) {
        const QStringView line = lines[i];
        if (isBlank(line)) {
            ++i;
            continue;
        }
        if (startsWithWord(line, u"NOTE") || startsWithWord(line, u"STYLE") || startsWithWord(line, u"REGION")) {
            ++i;
            while (i < lines.size() && !isBlank(lines[i]))
                ++i;
            continue;
        }
        if (!readTimeLine(line) && i + 1 < lines.size() && readTimeLine(lines[i + 1]))
            ++i; // the cue's identifier
        const std::optional<TimeLine> times = readTimeLine(lines[i]);
        if (!times) {
            cues.flaw(lineNumber(i), QStringLiteral("text where a time line should be"));
            skipBlock(lines, i);
            continue;
        }
        const int timeLine = lineNumber(i);
        ++i;
        const std::vector<QStringView> text = textLines(lines, i);
        cues.add(*times, withEntitiesDecoded(withoutMarkup(cues.cueText(text, timeLine))), timeLine);
    }
}

// Word times of the enhanced form ("<00:12.50>") inside a lyrics line.
QString withoutWordTimes(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'<') {
            qsizetype pos = i + 1;
            if (readClock(text, pos, true) && pos < text.size() && text[pos] == u'>') {
                i = pos + 1;
                continue;
            }
        }
        plain += text[i++];
    }
    return plain;
}

// Lines of one or more time tags and the text ("[01:02.50]Bonjour"); each line lasts until the
// next one begins, so an empty line ends the one before it. Tags of letters ("[ar:Artist]")
// describe the file; "[offset:+250]" moves every line that many milliseconds earlier.
void readLyrics(const Lines &lines, CueCollector &cues, std::vector<TranscriptCue> &out)
{
    struct Stamped {
        double time;
        QString text;
        int line;
        bool alone; // the line's only time tag
    };
    std::vector<Stamped> stamped;
    double offsetSeconds = 0;
    bool severalTags = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        qsizetype pos = 0;
        skipSpaces(line, pos);
        std::vector<double> times;
        bool metadata = false;
        while (pos < line.size() && line[pos] == u'[') {
            const qsizetype close = line.indexOf(u']', pos);
            if (close < 0)
                break;
            const QStringView inside = line.sliced(pos + 1, close - pos - 1);
            qsizetype at = 0;
            const std::optional<double> time = readClock(inside, at, true);
            if (time && at == inside.size()) {
                times.push_back(*time);
                pos = close + 1;
                continue;
            }
            const qsizetype colon = inside.indexOf(u':');
            if (times.empty() && colon > 0
                && std::all_of(inside.begin(), inside.begin() + colon, [](QChar c) { return c.isLetter(); })) {
                metadata = true;
                if (inside.first(colon).compare(u"offset", Qt::CaseInsensitive) == 0) {
                    bool ok = false;
                    const int milliseconds = inside.sliced(colon + 1).trimmed().toInt(&ok);
                    if (ok)
                        offsetSeconds = milliseconds / 1000.0;
                }
            }
            break;
        }
        if (metadata)
            continue;
        if (times.empty()) {
            if (!isBlank(line))
                cues.flaw(lineNumber(i), QStringLiteral("a line without a time tag"));
            continue;
        }
        severalTags = severalTags || times.size() > 1;
        const QString text = cues.cueText({QStringView(withoutWordTimes(line.sliced(pos)))}, lineNumber(i));
        for (const double time : times)
            stamped.push_back({time, text, lineNumber(i), times.size() == 1});
    }
    // Lines with several tags stand once for each, so the file is not in time order by design.
    if (!severalTags) {
        for (std::size_t i = 1; i < stamped.size(); ++i) {
            if (stamped[i].time < stamped[i - 1].time) {
                cues.flaw(stamped[i].line, QStringLiteral("a line that starts before the one above it"));
                break;
            }
        }
    }
    std::stable_sort(stamped.begin(), stamped.end(), [](const Stamped &a, const Stamped &b) { return a.time < b.time; });
    for (std::size_t i = 0; i < stamped.size(); ++i) {
        if (stamped[i].text.isEmpty())
            continue;
        TranscriptCue cue{std::max(stamped[i].time - offsetSeconds, 0.0), std::nullopt, stamped[i].text};
        if (i + 1 < stamped.size())
            cue.end = std::max(stamped[i + 1].time - offsetSeconds, cue.start);
        out.push_back(std::move(cue));
    }
}

QString quoted(const QString &path)
{
    return QStringLiteral("\u201C%1\u201D").arg(path);
}

} // namespace

std::optional<Transcript::Format> transcriptFormatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"srt")
        return Transcript::Format::SubRip;
    if (suffix == u"vtt")
        return Transcript::Format::WebVtt;
    if (suffix == u"lrc")
        return Transcript::Format::Lyrics;
    return std::nullopt;
}

QString transcriptPathFor(const QString &audioPath)
{
    for (const char16_t *extension : {u".srt", u".SRT", u".vtt", u".VTT", u".lrc", u".LRC"}) {
        const QString path = siblingPath(audioPath, QStringView(extension));
        if (!path.isEmpty() && path != audioPath && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

Transcript parseTranscript(const QByteArray &bytes, Transcript::Format format, const QString &path)
{
    bool utf8 = true;
    const QString text = decodeText(bytes, format == Transcript::Format::WebVtt ? u'W' : char16_t(0), &utf8);
    const Lines lines = splitLines(text);
    CueCollector collector;
    std::vector<TranscriptCue> cues;
    switch (format) {
    case Transcript::Format::SubRip:
        readSubRip(lines, collector);
        cues = collector.take();
        break;
    case Transcript::Format::WebVtt:
        readWebVtt(lines, collector);
        cues = collector.take();
        break;
    case Transcript::Format::Lyrics:
        readLyrics(lines, collector, cues);
        break;
    }
    return Transcript(path, format, std::move(cues), collector.takeFlaw());
}

Result<Transcript> readTranscript(const QString &path)
{
    const std::optional<Transcript::Format> format = transcriptFormatFor(path);
    if (!format)
        return Error{QStringLiteral("%1 is not a transcript (.srt, .vtt or .lrc).").arg(quoted(path))};
    // A pipe or a device under that name would block or never end.
    if (!QFileInfo(path).isFile())
        return Error{QStringLiteral("The transcript %1 is not a plain file.").arg(quoted(path))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("The transcript %1 could not be read: %2.").arg(quoted(path), file.errorString())};
    const QByteArray bytes = file.read(transcriptReadLimitBytes);
    if (file.error() != QFileDevice::NoError)
        return Error{QStringLiteral("The transcript %1 could not be read: %2.").arg(quoted(path), file.errorString())};
    Transcript transcript = parseTranscript(bytes, *format, path);
    if (!file.atEnd()) {
        // What was read stays; the flaw says where the reading stopped.
        const auto lastLine = int(bytes.count('\n')) + 1;
        std::optional<TranscriptFlaw> flaw = transcript.flaw();
        if (!flaw)
            flaw = TranscriptFlaw{lastLine, QStringLiteral("the file goes on past %1 MB, which were read").arg(transcriptReadLimitBytes >> 20)};
        return Transcript(path, *format, std::vector<TranscriptCue>(transcript.cues()), std::move(flaw));
    }
    return transcript;
}

Result<Transcript> readTranscriptBeside(const QString &audioPath)
{
    const QString path = transcriptPathFor(audioPath);
    if (path.isEmpty())
        return Error{QStringLiteral("%1 has no transcript beside it (.srt, .vtt or .lrc with its name).").arg(quoted(audioPath))};
    return readTranscript(path);
}

} // namespace listra
