/*
 * Feeds SubRip, WebVTT and lyrics text to the transcript parser and compares the cues and the
 * first flaw it reports. Well-formed input must give exact cues and no flaw; damaged input must
 * still give the cues that can be read, together with the first bad line. Further tests go through
 * files, for the read limit and for finding a transcript beside the audio. The last one builds a
 * Transcript directly, to check which cue is heard at a time and which phrases the cues give.
 */
#include "model/transcriptreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string_view>

// Test failures print through this. It is found by the namespace of its argument, so it has to
// stand in the global one, where QString is, and the next one in listra.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace listra {
inline void PrintTo(const TranscriptCue &cue, std::ostream *os)
{
    *os << '{' << cue.start << ", " << (cue.end ? std::to_string(*cue.end) : std::string("null")) << ", \""
        << cue.text.toStdString() << "\"}";
}
} // namespace listra

namespace {

using listra::parseTranscript;
using listra::Transcript;
using listra::TranscriptCue;
using Format = listra::Transcript::Format;
using Cues = std::vector<TranscriptCue>;

// Copies the code units as raw bytes in the machine's own order, which the byte-order mark at the
// start of the text tells the parser. The size must be given, since every ASCII character
// contributes a zero byte.
QByteArray utf16(std::u16string_view text)
{
    return QByteArray(reinterpret_cast<const char *>(text.data()), qsizetype(text.size() * 2));
}

struct ReadCase {
    const char *name;
    Format format;
    QByteArray bytes;
    Cues cues;
};

TEST(TranscriptReader, ReadsEachFormat)
{
    // In the lyrics case, +500 makes everything half a second earlier, so 10.50 becomes 10.0. A
    // line ends where the next begins: the first at 12.00 - 0.5 = 11.5. The refrain has two stamps
    // and becomes two cues; the empty line at 14.25 ends the first of them at 13.75 without giving
    // a cue itself. The last line has nothing after it and stays open. In the second SubRip case,
    // the lone "3" before a time line is a cue number, not text of the cue above.
    const ReadCase cases[] = {
        {"SubRip with CRLF, UTF-8 accents and markup", Format::SubRip,
         "1\r\n00:00:01,250 --> 00:00:03,500\r\nBonjour, \xc3\xa7""a va\xc2\xa0?\r\n<i>Tr\xc3\xa8s</i> bien.\r\n\r\n"
         "2\r\n00:01:02,000 --> 01:00:03,040 X1:10 X2:20\r\n{\\an8}\xc3\x89t\xc3\xa9\r\n",
         {{1.25, 3.5, QStringLiteral("Bonjour, \u00e7a va\u00a0?\nTr\u00e8s bien.")},
          {62.0, 3603.04, QStringLiteral("\u00c9t\u00e9")}}},
        {"SubRip with a byte-order mark, no numbers, no blank line between cues", Format::SubRip,
         "\xef\xbb\xbf""00:00:01.000 --> 00:00:02.000\none\n00:00:02,000 --> 00:00:03,000\ntwo\n3\n00:00:04,000 --> 00:00:05,000\nthree",
         {{1, 2, QStringLiteral("one")}, {2, 3, QStringLiteral("two")}, {4, 5, QStringLiteral("three")}}},
        {"WebVTT with short times, identifiers, notes and settings", Format::WebVtt,
         "WEBVTT - Lesson 3\nKind: captions\n\nNOTE made by hand\nover two lines\n\nSTYLE\n::cue { color: red }\n\n"
         "intro\n00:01.500 --> 00:04.000 align:start line:0\n<v Anna>Salut &amp; <c.loud>bienvenue</c>\n\n"
         "01:02.000 --> 01:03.250\n&lt;3 a &lt; b\n\n1:00:00.000 --> 1:00:01.000\nlate\n",
         {{1.5, 4.0, QStringLiteral("Salut & bienvenue")},
          {62.0, 63.25, QStringLiteral("<3 a < b")},
          {3600.0, 3601.0, QStringLiteral("late")}}},
        {"lyrics in Windows-1252 with tags, an offset, several stamps, an empty line", Format::Lyrics,
         "[ar:Chanteur]\r\n[ti:Caf\xe9]\r\n[offset:+500]\r\n[00:10.50]Caf\xe9 cr\xe8me \x80\r\n"
         "[00:12.00][00:20.00]Refrain <00:12.40>mot\r\n[00:14:25]\r\n[01:15.5]la fin\r\n",
         {{10.0, 11.5, QStringLiteral("Caf\u00e9 cr\u00e8me \u20ac")},
          {11.5, 13.75, QStringLiteral("Refrain mot")},
          {19.5, 75.0, QStringLiteral("Refrain mot")},
          {75.0, std::nullopt, QStringLiteral("la fin")}}},
        {"UTF-16 with its byte-order mark", Format::SubRip,
         utf16(u"\ufeff1\n00:00:01,000 --> 00:00:02,000\n\u00e9\n"),
         {{1, 2, QStringLiteral("\u00e9")}}},
    };
    for (const ReadCase &c : cases) {
        const Transcript transcript = parseTranscript(c.bytes, c.format);
        EXPECT_EQ(transcript.cues(), c.cues) << c.name;
        EXPECT_FALSE(transcript.flaw()) << c.name << ": line " << transcript.flaw()->line << ": "
                                        << transcript.flaw()->reason.toStdString();
    }
}

struct DamageCase {
    const char *name;
    Format format;
    QByteArray bytes;
    Cues cues;     // what is still read
    int firstBadLine;
};

TEST(TranscriptReader, DamagedFilesGiveWhatCouldBeReadAndTheirFirstBadLine)
{
    // The case with binary bytes passes its length, 39, because a zero byte would otherwise end
    // the text early. In the last case the lyrics are sorted before the ends are set: "a" at 1
    // ends at 5, where "b" starts, although "b" comes first in the file.
    const DamageCase cases[] = {
        {"cues out of order are put in order", Format::SubRip,
         "1\n00:00:05,000 --> 00:00:06,000\nsecond\n\n2\n00:00:01,000 --> 00:00:02,000\nfirst\n",
         {{1, 2, QStringLiteral("first")}, {5, 6, QStringLiteral("second")}}, 6},
        {"overlapping cues are both kept", Format::SubRip,
         "1\n00:00:01,000 --> 00:00:04,000\na\n\n2\n00:00:03,000 --> 00:00:05,000\nb\n",
         {{1, 4, QStringLiteral("a")}, {3, 5, QStringLiteral("b")}}, 6},
        {"an end before its start loses the end", Format::SubRip,
         "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:09,000 --> 00:00:03,000\nb\n",
         {{1, 2, QStringLiteral("a")}, {9, std::nullopt, QStringLiteral("b")}}, 6},
        {"a missing time line loses that block only", Format::SubRip,
         "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:03,000 -> 00:00:04,000\nlost\n\n3\n00:00:05,000 --> 00:00:06,000\nc\n",
         {{1, 2, QStringLiteral("a")}, {5, 6, QStringLiteral("c")}}, 5},
        {"binary bytes in a cue are dropped", Format::SubRip,
         QByteArray("1\n00:00:01,000 --> 00:00:02,000\nab\x00\x01\x7f""c\n", 39),
         {{1, 2, QStringLiteral("abc")}}, 2},
        {"WebVTT without its first line", Format::WebVtt, "00:01.000 --> 00:02.000\nno header\n",
         {{1, 2, QStringLiteral("no header")}}, 1},
        {"a lyrics line without a time tag", Format::Lyrics, "[00:01.00]a\nstray words\n[00:02.00]b\n",
         {{1, 2, QStringLiteral("a")}, {2, std::nullopt, QStringLiteral("b")}}, 2},
        {"lyrics lines out of order", Format::Lyrics, "[00:05.00]b\n[00:01.00]a\n",
         {{1, 5, QStringLiteral("a")}, {5, std::nullopt, QStringLiteral("b")}}, 2},
    };
    for (const DamageCase &c : cases) {
        const Transcript transcript = parseTranscript(c.bytes, c.format);
        EXPECT_EQ(transcript.cues(), c.cues) << c.name;
        // Has to stop the test here, as the lines below read the flaw.
        ASSERT_TRUE(transcript.flaw()) << c.name;
        EXPECT_EQ(transcript.flaw()->line, c.firstBadLine) << c.name << ": " << transcript.flaw()->reason.toStdString();
        EXPECT_FALSE(transcript.flaw()->reason.isEmpty()) << c.name;
    }
}

TEST(TranscriptReader, HugeAndBinaryFilesAreReadInBoundedTime)
{
    // Ten megabytes of text in one cue, random bytes, and a file beyond the read limit.
    QByteArray oneCue = "1\n00:00:01,000 --> 00:00:02,000\n";
    oneCue += QByteArray(10 << 20, 'x');
    const Transcript huge = parseTranscript(oneCue, Format::SubRip);
    ASSERT_EQ(huge.cues().size(), 1u);
    // The text of a cue is cut at 10,000 characters, and the cut is reported as a flaw at the
    // cue's time line.
    EXPECT_EQ(huge.cues()[0].text.size(), 10'000);
    ASSERT_TRUE(huge.flaw());
    EXPECT_EQ(huge.flaw()->line, 2);

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random() & 0xFF);
    // With a letter in front, the noise cannot begin with a byte-order mark, whatever the
    // generator gives.
    noise[0] = 'Z';
    for (const Format format : {Format::SubRip, Format::WebVtt, Format::Lyrics}) {
        const Transcript read = parseTranscript(noise, format);
        EXPECT_TRUE(read.flaw());
        EXPECT_EQ(read.flaw()->line, 1);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.srt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 bytes a cue, so that the limit falls between two cues.
    const QByteArray cue = "1\n00:00:01,000 --> 00:00:01,000\nabcdefghijklmnopqrstuvwxyzabcd\n\n";
    ASSERT_EQ(cue.size(), 64);
    // The condition tests the size before each write, so one more cue is written when the limit is
    // just reached and the file always ends up larger than it.
    for (qint64 written = 0; written <= listra::transcriptReadLimitBytes; written += cue.size())
        file.write(cue);
    // Writes out what is still buffered before the file is opened again for reading.
    file.close();
    const listra::Result<Transcript> cut = listra::readTranscript(path);
    ASSERT_TRUE(cut);
    // Passing the limit is a flaw and not an error: the cues before it are kept.
    EXPECT_GT(cut->cues().size(), 100'000u);
    ASSERT_TRUE(cut->flaw());
    EXPECT_TRUE(cut->flaw()->reason.contains(QStringLiteral("16 MB"))) << cut->flaw()->reason.toStdString();
}

TEST(TranscriptReader, FindsTheTranscriptBesideTheAudioFile)
{
    QTemporaryDir dir;
    const QString audio = dir.filePath(QStringLiteral("Le\u00e7on 3.mp3"));
    // Creates a file beside the audio, by default with a single lyrics line. The ASSERT leaves
    // only this lambda, not the test, and the file is closed when the lambda ends.
    const auto touch = [&](const QString &name, const QByteArray &bytes = "[00:01.00]x\n") {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // With nothing beside the audio the path is empty, while reading gives an error that names the
    // audio file.
    EXPECT_TRUE(listra::transcriptPathFor(audio).isEmpty());
    const listra::Result<Transcript> none = listra::readTranscriptBeside(audio);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.errorMessage().contains(QStringLiteral("Le\u00e7on 3.mp3"))) << none.errorMessage().toStdString();

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Le\u00e7on 3.srt"))); // a folder is no transcript
    touch(QStringLiteral("Le\u00e7on 3.lrc"));
    EXPECT_EQ(listra::transcriptPathFor(audio), dir.filePath(QStringLiteral("Le\u00e7on 3.lrc")));
    // The upper-case ending is recognised, and WebVTT is preferred to the lyrics file that is
    // still there.
    touch(QStringLiteral("Le\u00e7on 3.VTT"), "WEBVTT\n\n00:01.000 --> 00:02.000\nvtt\n");
    const listra::Result<Transcript> read = listra::readTranscriptBeside(audio);
    ASSERT_TRUE(read) << read.errorMessage().toStdString();
    EXPECT_EQ(read->format(), Format::WebVtt);
    EXPECT_EQ(read->cues(), (Cues{{1, 2, QStringLiteral("vtt")}}));
}

TEST(Transcript, TheCueHeardAndThePhrasesItGives)
{
    // A gap from 2 to 3, an overlap at 5 (a damaged file), an open last line.
    const Transcript transcript(QString(), Format::SubRip,
                                {{1, 2, QStringLiteral("a")}, {3, 6, QStringLiteral("b")},
                                 {5, 7, QStringLiteral("c")}, {8, std::nullopt, QStringLiteral("d")},
                                 {30, 31, QStringLiteral("after the end")}},
                                std::nullopt);
    // A cue includes its start but not its end: 1 gives cue 0 and 2 gives none. Where two overlap,
    // the one that started later is heard, so 5.5 gives cue 2 and not cue 1. The open cue is heard
    // at 9, well after its start at 8.
    const std::pair<double, std::optional<std::size_t>> heard[] = {
        {0.5, std::nullopt}, {1, 0}, {1.99, 0}, {2, std::nullopt}, {3, 1}, {5.5, 2}, {7.5, std::nullopt}, {9, 3}, {30.5, 4}, {100, std::nullopt},
    };
    for (const auto &[seconds, cue] : heard)
        EXPECT_EQ(transcript.cueAt(seconds), cue) << seconds;

    // Phrases do not overlap: {3, 6} is cut at 5, where the next cue starts. The open cue is
    // closed at the given duration, 20, and the cue at 30 lies beyond it and is left out.
    const listra::PhraseList expected = {{1, 2}, {3, 5}, {5, 7}, {8, 20}};
    EXPECT_EQ(transcript.phrases(20), expected);
}

} // namespace
