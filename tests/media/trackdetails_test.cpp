/*
 * Runs the media readers on small audio files that ffmpeg makes on the spot and compares the tags,
 * chapters, cover, ReplayGain and length they report with what went in. A fixture owns a temporary
 * folder and a cover picture; a test asks it for a file with given ffmpeg options, sometimes
 * overwrites bytes in it, and reads it back. Chapters go from readTrackDetails() to
 * chaptersWithin() together with the track's length. The last test leaves ffmpeg out and hands
 * chapter lists straight to that second step.
 */
#include "media/audioprobe.h"
#include "media/trackdetails.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace listra;
using namespace listra::media;

namespace {

class TrackDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cover = dir.filePath(QStringLiteral("cover.jpg"));
        ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("color=c=blue:s=64x64"), QStringLiteral("-frames:v"),
                                     QStringLiteral("1"), cover}));
    }

    // Twelve seconds of tone with the given ffmpeg options before the output.
    QString make(const QString &name, const QStringList &options, double seconds = 12) const
    {
        const QString file = dir.filePath(name);
        // The tone is input 0 and the options follow it, so the first "-i" among them opens input
        // 1 and the next one input 2. If ffmpeg fails the path is empty, which a caller can assert
        // on.
        const bool made = test::runFfmpeg(
            QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=300:duration=%1").arg(seconds)}
            + options + QStringList{file});
        return made ? file : QString();
    }

    // An FFmpeg metadata file of tags and chapters, each chapter a (start, end, title) in ms.
    QString metadataFile(const QList<std::tuple<int, int, QString>> &chapters) const
    {
        QByteArray text = ";FFMETADATA1\ntitle=Le Petit Prince\nartist=Antoine Narrateur\nalbum=Contes lus\n"
                          "track=3/12\ndate=2021\ngenre=Audiobook\ncomment=Read aloud\n";
        // With a time base of 1/1000 the numbers are milliseconds: {4000, 8000} is a chapter from
        // 4 s to 8 s.
        for (const auto &[start, end, title] : chapters)
            text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n").arg(start).arg(end).arg(title).toUtf8();
        // The name comes from the number of chapters, so two lists of the same length in one test
        // would share a file, the later overwriting the earlier.
        const QString path = dir.filePath(QStringLiteral("metadata-%1.txt").arg(chapters.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        return path;
    }

    static bool replaceOnce(const QString &path, const QByteArray &from, const QByteArray &to)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        // Exactly one match makes sure the patch lands on the intended bytes; equal lengths keep
        // the sizes and offsets stored in the container true.
        if (bytes.count(from) != 1 || from.size() != to.size())
            return false;
        bytes.replace(from, to);
        // Reading left the position at the end, so go back first. As the length is unchanged, the
        // write covers the old content completely.
        return file.seek(0) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir dir;
    QString cover;
};

QStringList args(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

} // namespace

TEST_F(TrackDetailsTest, ReadsTheTagsChaptersAndCoverOfEachContainer)
{
    const QString metadata = metadataFile({{0, 4000, "Chapitre un"}, {4000, 8000, "Chapitre deux"}, {8000, 12000, "Chapitre trois"}});
    ASSERT_FALSE(metadata.isEmpty());
    struct Case { const char *name; QStringList options; bool chapters; bool hasCover; };
    // "M" and "C" are replaced below by the paths of the metadata file and the cover. With both
    // given, the tone is input 0, the metadata 1 and the cover 2, hence "-map 2" for the picture
    // and "-map_metadata 1" for the tags.
    const Case cases[] = {
        {"book.mp3", args({"-i", "M", "-i", "C", "-map", "0", "-map", "2", "-map_metadata", "1", "-map_chapters", "1",
                           "-c:v", "copy", "-id3v2_version", "3"}), true, true},
        {"book.m4b", args({"-i", "M", "-i", "C", "-map", "0", "-map", "2", "-map_metadata", "1", "-map_chapters", "1",
                           "-c:a", "aac", "-c:v", "copy", "-disposition:v", "attached_pic", "-f", "ipod"}), true, true},
        {"book.opus", args({"-i", "M", "-map", "0", "-map_metadata", "1", "-map_chapters", "1"}), true, false},
        {"book.mka", args({"-i", "M", "-map", "0", "-map_metadata", "1", "-map_chapters", "1", "-c:a", "flac"}), true, false},
        {"book.flac", args({"-i", "M", "-i", "C", "-map", "0", "-map", "2", "-map_metadata", "1", "-c:v", "copy",
                            "-disposition:v", "attached_pic"}), false, true},
        {"book.wma", args({"-i", "M", "-map", "0", "-map_metadata", "1", "-map_chapters", "1"}), true, false},
    };
    QFile coverFile(cover);
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    const QByteArray coverBytes = coverFile.readAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options = c.options;
        for (QString &option : options)
            option = option == u"M" ? metadata : option == u"C" ? cover : option;
        const QString file = make(QString::fromLatin1(c.name), options);
        ASSERT_FALSE(file.isEmpty());

        const Result<TrackDetails> details = readTrackDetails(file);
        ASSERT_TRUE(details.ok()) << details.errorMessage().toStdString();
        EXPECT_EQ(details->tags, (TrackTags{"Le Petit Prince", "Antoine Narrateur", "Contes lus", "3/12", "2021",
                                            "Audiobook", "Read aloud"}));
        EXPECT_GT(details->sampleRate, 0);
        EXPECT_EQ(details->channels, 1);
        EXPECT_TRUE(details->problems.isEmpty()) << details->problems.join(u'\n').toStdString();

        const Result<double> seconds = probeDurationSeconds(file);
        ASSERT_TRUE(seconds.ok());
        // The encoded length need not be exactly 12 s, so the chapters are held against the
        // measured one, and so is the end of the last chapter below.
        const QList<Chapter> chapters = chaptersWithin(details->chapters, *seconds, nullptr);
        if (c.chapters) {
            ASSERT_EQ(chapters.size(), 3);
            EXPECT_EQ(chapters[1].title, "Chapitre deux");
            EXPECT_NEAR(chapters[1].startSeconds, 4.0, 0.001);
            EXPECT_NEAR(chapters[1].endSeconds, 8.0, 0.001);
            EXPECT_LE(chapters[2].endSeconds, *seconds);
        } else {
            EXPECT_TRUE(chapters.isEmpty());
        }

        EXPECT_EQ(details->hasCover, c.hasCover);
        const Result<CoverReading> picture = readCoverPicture(file, 1 << 20);
        ASSERT_TRUE(picture.ok());
        // A file without a cover is still a successful reading, with an empty picture. Stopping on
        // a mismatch keeps the code below from dereferencing an empty optional.
        ASSERT_EQ(picture->picture.has_value(), c.hasCover);
        if (c.hasCover) {
            // "-c:v copy" puts the JPEG into the container without encoding it again, so it must
            // come back byte for byte.
            EXPECT_EQ(picture->picture->data, coverBytes);
            EXPECT_EQ(picture->picture->mimeType, "image/jpeg");
        }
    }
}

TEST_F(TrackDetailsTest, DamagedTagsGiveWhatCanBeReadAndSayWhatWasWrong)
{
    // A chapter that ends before it starts: the demuxer drops it and says so.
    const QString backwards = make(QStringLiteral("backwards.mp3"),
                                   {QStringLiteral("-i"),
                                    metadataFile({{0, 3000, "One"}, {5000, 6000, "Backwards"}, {8000, 9000, "Three"}}),
                                    QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map_chapters"), QStringLiteral("1")});
    ASSERT_FALSE(backwards.isEmpty());
    // The ID3 chapter frame holds start and end as big-endian 32-bit milliseconds: 0x1388 is 5000
    // and 0x1770 is 6000. The end becomes 0x07d0, 2000, so the chapter runs from 5 s back to 2 s.
    ASSERT_TRUE(replaceOnce(backwards, QByteArray::fromHex("0000138800001770"), QByteArray::fromHex("00001388000007d0")));
    Result<TrackDetails> details = readTrackDetails(backwards);
    ASSERT_TRUE(details.ok()) << details.errorMessage().toStdString();
    ASSERT_EQ(details->chapters.size(), 2);
    EXPECT_EQ(details->chapters[1].title, "Three");
    EXPECT_FALSE(details->problems.isEmpty());

    // Ten thousand chapters are all kept.
    QList<std::tuple<int, int, QString>> many;
    // Chapter i runs from i * 60 to (i + 1) * 60 ms. The last ends at 600000 ms, exactly the 600 s
    // of tone, so chaptersWithin() has no reason to drop one.
    for (int i = 0; i < 10000; ++i)
        many.append({i * 60, (i + 1) * 60, QStringLiteral("C%1").arg(i)});
    const QString long_ = make(QStringLiteral("many.mka"), {QStringLiteral("-i"), metadataFile(many), QStringLiteral("-map"),
                                                            QStringLiteral("0"), QStringLiteral("-map_chapters"), QStringLiteral("1"),
                                                            QStringLiteral("-c:a"), QStringLiteral("flac")}, 600);
    ASSERT_FALSE(long_.isEmpty());
    details = readTrackDetails(long_);
    ASSERT_TRUE(details.ok());
    EXPECT_EQ(chaptersWithin(details->chapters, 600, nullptr).size(), 10000);

    // A title in Latin-1 where Vorbis comments are UTF-8.
    const QString latin = make(QStringLiteral("latin.flac"), {QStringLiteral("-metadata"), QStringLiteral("title=Xtude")});
    ASSERT_FALSE(latin.isEmpty());
    // 0xC9 is É in Latin-1, but in UTF-8 it opens a two-byte sequence that "t" cannot continue.
    // One byte replaces one byte, so the comment's stored length still holds.
    ASSERT_TRUE(replaceOnce(latin, "title=Xtude", "title=\xC9tude"));
    details = readTrackDetails(latin);
    ASSERT_TRUE(details.ok());
    EXPECT_EQ(details->tags.title, QStringLiteral("Étude"));
    EXPECT_EQ(details->problems.size(), 1);

    // An ID3 frame that claims 2 GB in a tag of a few bytes: the title before it is read, the
    // audio after the tag keeps its length.
    const QString plain = make(QStringLiteral("plain.mp3"), {QStringLiteral("-id3v2_version"), QStringLiteral("0"),
                                                             QStringLiteral("-write_id3v1"), QStringLiteral("0")}, 5);
    ASSERT_FALSE(plain.isEmpty());
    QFile audio(plain);
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    // The explicit lengths keep the zero bytes, which would otherwise end the text. TIT2 gives its
    // size as 0x0b, 11: one encoding byte and the ten characters of "Good title"; with the 10-byte
    // frame header that makes 21. TXXX claims 0x7fffffff bytes and has 8, the literal's closing
    // zero included.
    const QByteArray frames = QByteArray("TIT2\0\0\0\x0b\0\0\0Good title", 21) + QByteArray("TXXX\x7f\xff\xff\xff\0\0\0x\0yyyy", 18);
    // The nine bytes are the magic, the version, the flags and the first three size bytes. ID3v2
    // tag sizes use seven bits of each byte, so the 21 + 18 = 39 bytes of frames fit in the last
    // one.
    QByteArray tag = QByteArray("ID3\x03\0\0\0\0\0", 9) + char(frames.size());
    QFile huge(dir.filePath(QStringLiteral("huge-frame.mp3")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(tag + frames + audio.readAll());
    huge.close();
    details = readTrackDetails(huge.fileName());
    ASSERT_TRUE(details.ok()) << details.errorMessage().toStdString();
    EXPECT_EQ(details->tags.title, "Good title");
    const Result<double> seconds = probeDurationSeconds(huge.fileName());
    ASSERT_TRUE(seconds.ok());
    EXPECT_NEAR(*seconds, 5.0, 0.001);

    // A picture larger than the caller takes is not handed over.
    const QString pictured = make(QStringLiteral("pictured.mp3"), {QStringLiteral("-i"), cover, QStringLiteral("-map"),
                                                                   QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                                                                   QStringLiteral("-c:v"), QStringLiteral("copy")}, 2);
    ASSERT_FALSE(pictured.isEmpty());
    // Even a 64 by 64 JPEG is larger than 100 bytes. The call itself succeeds: the picture is left
    // out and the problem text is filled.
    const Result<CoverReading> small = readCoverPicture(pictured, 100);
    ASSERT_TRUE(small.ok());
    EXPECT_FALSE(small->picture);
    EXPECT_FALSE(small->problem.isEmpty());
}

TEST_F(TrackDetailsTest, ReplayGainIsTheTrackGainHeldBelowClippingByThePeak)
{
    struct Case { const char *name; QStringList options; double gain; double scale; };
    // The scale is 10^(gain / 20), but at most 1 / peak. For quiet.mp3, 10^(-6 / 20) is about
    // 0.501, far below 1 / 0.2 = 5. For loud.opus, 10^(10 / 20) is about 3.16, so 1 / 0.8 = 1.25
    // wins. tagged.m4a has no peak, and the gain alone gives about 0.708.
    const Case cases[] = {
        {"quiet.mp3", args({"-metadata", "REPLAYGAIN_TRACK_GAIN=-6.00 dB", "-metadata", "REPLAYGAIN_TRACK_PEAK=0.2"}),
         -6.0, std::pow(10.0, -6.0 / 20)},
        {"loud.opus", args({"-metadata", "REPLAYGAIN_TRACK_GAIN=+10.00 dB", "-metadata", "REPLAYGAIN_TRACK_PEAK=0.8"}),
         10.0, 1.25},
        // MP4 keeps ReplayGain in free-form tags that FFmpeg does not read as such.
        {"tagged.m4a", args({"-c:a", "aac", "-movflags", "use_metadata_tags", "-metadata", "replaygain_track_gain=-3.00 dB"}),
         -3.0, std::pow(10.0, -3.0 / 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = make(QString::fromLatin1(c.name), c.options, 2);
        ASSERT_FALSE(file.isEmpty());
        const Result<TrackDetails> details = readTrackDetails(file);
        ASSERT_TRUE(details.ok());
        ASSERT_TRUE(details->replayGain);
        EXPECT_NEAR(details->replayGain->trackGainDb, c.gain, 0.001);
        EXPECT_NEAR(details->replayGain->scale(), c.scale, 0.001);
    }
    const QString untagged = make(QStringLiteral("untagged.mp3"), {}, 1);
    const Result<TrackDetails> details = readTrackDetails(untagged);
    ASSERT_TRUE(details.ok());
    EXPECT_FALSE(details->replayGain);
}

TEST(Chapters, ArePutRightAgainstTheTrack)
{
    struct Case { const char *what; QList<Chapter> given; QList<Chapter> expected; bool problem; };
    // The track is 10 s long. An end that runs into the next chapter is silently pulled back to
    // it. One that lies before its own start becomes the next start, as 5 to 2 becomes 5 to 8, and
    // is reported. So are times outside the track, where {40, 50} is dropped and 30 becomes 10.
    // NAN as a start gives 0 and INFINITY as an end gives 10, without a report.
    const Case cases[] = {
        {"in order", {{0, 4, "a"}, {4, 10, "b"}}, {{0, 4, "a"}, {4, 10, "b"}}, false},
        {"out of order", {{4, 10, "b"}, {0, 4, "a"}}, {{0, 4, "a"}, {4, 10, "b"}}, false},
        {"ending before its start", {{0, 4, "a"}, {5, 2, "b"}, {8, 10, "c"}}, {{0, 4, "a"}, {5, 8, "b"}, {8, 10, "c"}}, true},
        {"running into the next", {{0, 6, "a"}, {4, 10, "b"}}, {{0, 4, "a"}, {4, 10, "b"}}, false},
        {"past the end", {{0, 4, "a"}, {4, 30, "b"}, {40, 50, "c"}}, {{0, 4, "a"}, {4, 10, "b"}}, true},
        {"before the start", {{-3, 4, "a"}}, {{0, 4, "a"}}, true},
        {"not numbers", {{NAN, 4, "a"}, {4, INFINITY, "b"}}, {{0, 4, "a"}, {4, 10, "b"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList problems;
        EXPECT_EQ(chaptersWithin(c.given, 10, &problems), c.expected);
        EXPECT_EQ(!problems.isEmpty(), c.problem) << problems.join(u'\n').toStdString();
    }
}
