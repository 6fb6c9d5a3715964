/*
 * Checks the audio decoder and the duration probe against files made on the spot, many of them by
 * the ffmpeg program, which has to be installed, as has python3 for one test. The usual path is to
 * make a file in the fixture's temporary directory, open it, decode it to the end and compare the
 * result with a reference: a known length, ffmpeg's own raw decode, or an earlier full decode by
 * the same class. Other tests feed in what must be refused and look at the error text. Lengths are
 * counted in frames, one sample per channel, while the decoded vectors count single samples.
 */
#include "media/audiodecoder.h"
#include "media/audioprobe.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <vector>

using namespace listra;
using namespace listra::media;

namespace {

class AudioDecoderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so names such as decoded.raw cannot clash
    // between tests, and the directory goes away with the fixture.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // A failed ASSERT here leaves this method but not the test that called it, which then runs on
    // and fails at its own checks. The file is flushed and closed when the QFile goes out of
    // scope, so it is complete by the time a decoder opens it.
    void writeText(const QString &name, const QByteArray &text) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// Reads from the decoder's present position to the end in steps of 4096 frames and leaves the
// decoder there. Sample has to match the SampleFormat the decoder was opened with: float for
// Float32, std::int16_t for Int16. An error is recorded with EXPECT, since ASSERT cannot be used
// in a function that returns a value, and what was read before it is still returned.
template <typename Sample>
std::vector<Sample> decodeAll(AudioDecoder &decoder)
{
    const int channels = decoder.format().channels;
    std::vector<Sample> all;
    std::vector<Sample> chunk(std::size_t(4096 * channels));
    for (;;) {
        auto frames = decoder.read(chunk.data(), 4096);
        EXPECT_TRUE(frames.ok()) << frames.errorMessage().toStdString();
        if (!frames || frames.value() == 0)
            break;
        // The read counts frames but the buffer holds interleaved samples, so 4096 stereo frames
        // append 8192 values. The last read may be shorter, and the stale rest of the chunk must
        // not be copied.
        all.insert(all.end(), chunk.begin(), chunk.begin() + frames.value() * channels);
    }
    return all;
}

} // namespace

TEST_F(AudioDecoderTest, DurationIsWhatDecodingYields)
{
    // 10 s at 44.1 kHz: 441000 frames, with the MP3 and AAC encoder delay and padding removed.
    struct Case { const char *name; std::int64_t frames; };
    const Case cases[] = {{"tone.wav", 441000}, {"tone.mp3", 441000}, {"tone.flac", 441000}, {"tone.m4a", 441000},
                          {"tone.ogg", 441000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = test::makeTone(path(QString::fromLatin1(c.name)), 10.0, 44100, 2);
        ASSERT_FALSE(file.isEmpty());
        auto decoder = AudioDecoder::open(file, SampleFormat::Float32);
        ASSERT_TRUE(decoder.ok()) << decoder.errorMessage().toStdString();
        EXPECT_EQ(decoder.value()->format().sampleRate, 44100);
        EXPECT_EQ(decoder.value()->format().channels, 2);
        EXPECT_EQ(decoder.value()->totalFrames(), c.frames);
        const auto samples = decodeAll<float>(*decoder.value());
        // Two channels: 882000 samples are 441000 frames.
        EXPECT_EQ(std::int64_t(samples.size()) / 2, c.frames);
        EXPECT_EQ(decoder.value()->position(), c.frames);

        // The probe is asked separately because it takes only a path. 441000 frames at 44100 Hz
        // are exactly 10 s, so no tolerance is needed.
        auto seconds = probeDurationSeconds(file);
        ASSERT_TRUE(seconds.ok());
        EXPECT_DOUBLE_EQ(seconds.value(), 10.0);
    }
}

TEST_F(AudioDecoderTest, MpegLayerThreeLengthsMatchFfmpegsOwnDecode)
{
    // The length comes from the encoder's tag where there is one and from the timestamps of
    // the last packets where there is none; either way it is what a full decode yields.
    struct Case { const char *name; double seconds; QStringList options; };
    const Case cases[] = {
        {"short.mp3", 0.3, {}},
        {"odd.mp3", 7.31, {QStringLiteral("-ac"), QStringLiteral("2")}},
        {"lsf.mp3", 5.0, {QStringLiteral("-ar"), QStringLiteral("22050")}},
        {"low.mp3", 6.0, {QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-b:a"), QStringLiteral("8k")}},
        {"vbr.mp3", 9.0, {QStringLiteral("-q:a"), QStringLiteral("5"), QStringLiteral("-ac"), QStringLiteral("2")}},
        {"untagged.mp3", 9.0, {QStringLiteral("-write_xing"), QStringLiteral("0")}},
        {"cut.mp3", 9.0, {}}, // cut short below: its tag promises more frames than there are
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        const QString raw = path(QStringLiteral("decoded.raw"));
        // The options of the case stand between the input and the output file, which makes ffmpeg
        // apply them to the encoding and not to the sine source.
        ASSERT_TRUE(test::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=300:sample_rate=48000:duration=%1").arg(c.seconds)}
                                    + c.options + QStringList{file}));
        if (QLatin1String(c.name) == QLatin1String("cut.mp3")) {
            // Cutting from the end keeps the tag at the start of the file, so the tag still states
            // the old length while only 60 percent of the bytes remain.
            ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() * 6 / 10));
        }
        ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("s16le"), raw}));
        auto decoder = AudioDecoder::open(file, SampleFormat::Int16);
        ASSERT_TRUE(decoder.ok()) << decoder.errorMessage().toStdString();
        // Raw s16le has no header, so its size divided by the bytes of a frame is the frame count:
        // 4 bytes a frame for 16-bit stereo, 2 for mono. The decoder must be opened as Int16 for
        // that division to fit.
        const std::int64_t frames = QFileInfo(raw).size() / decoder.value()->format().bytesPerFrame();
        EXPECT_EQ(decoder.value()->totalFrames(), frames);
        EXPECT_EQ(std::int64_t(decodeAll<std::int16_t>(*decoder.value()).size()) / decoder.value()->format().channels, frames);
    }
}

// An empty file that is still valid audio opens with zero frames, unlike a file of zero bytes,
// which is refused. A read then reports 0 frames as a success, and a seek past the end succeeds
// too but stops at the last possible position: frame 10 of 0 becomes 0.
TEST_F(AudioDecoderTest, AnAudioFileWithoutSamplesIsEmpty)
{
    const QString file = path(QStringLiteral("empty.wav"));
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("anullsrc=r=44100:cl=mono:d=0"), file}));
    auto decoder = AudioDecoder::open(file);
    ASSERT_TRUE(decoder.ok()) << decoder.errorMessage().toStdString();
    EXPECT_EQ(decoder.value()->totalFrames(), 0);
    // The source is mono, so room for one float is enough for the one frame asked for.
    float sample = 0.0f;
    auto frames = decoder.value()->read(&sample, 1);
    ASSERT_TRUE(frames.ok());
    EXPECT_EQ(frames.value(), 0);
    EXPECT_TRUE(decoder.value()->seekToFrame(10).ok());
    EXPECT_EQ(decoder.value()->position(), 0);
}

// Covers text, a picture, a directory, a FIFO and a missing path, with names that mostly claim to
// be MP3. The probe and the decoder must both turn each one down, and the probe's message has to
// begin with the path so that a user can tell which file is meant.
TEST_F(AudioDecoderTest, RefusesWhatIsNotAudio)
{
    writeText(QStringLiteral("notes.mp3"), "This is not audio at all, only a few words of text.\n");
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("color=c=red:s=16x16"), QStringLiteral("-frames:v"),
                                 QStringLiteral("1"), path(QStringLiteral("picture.png"))}));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mp3")));
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // here, so code that opened it in the plain way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);

    for (const char *name : {"notes.mp3", "picture.png", "folder.mp3", "pipe.mp3", "missing.mp3"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        auto seconds = probeDurationSeconds(file); // a FIFO must not block here
        ASSERT_FALSE(seconds.ok());
        EXPECT_TRUE(seconds.errorMessage().startsWith(file + QStringLiteral(": "))) << seconds.errorMessage().toStdString();
        EXPECT_FALSE(AudioDecoder::open(file).ok());
    }
}

// Both files report a size of 0 and must get the same message, which shows that the decision rests
// on the reported size and is taken before any read.
TEST_F(AudioDecoderTest, AFileThatSaysItIsEmptyIsNotRead)
{
    writeText(QStringLiteral("zero.mp3"), "");
    const auto zero = probeDurationSeconds(path(QStringLiteral("zero.mp3")));
    EXPECT_EQ(zero.errorMessage(), path(QStringLiteral("zero.mp3")) + QStringLiteral(": an empty file, not audio"));
    // /proc/kmsg says it is an empty regular file, and a read of it waits for the kernel's next
    // message (only root may open it).
    if (::access("/proc/kmsg", R_OK) == 0) {
        const auto kmsg = probeDurationSeconds(QStringLiteral("/proc/kmsg"));
        EXPECT_EQ(kmsg.errorMessage(), QStringLiteral("/proc/kmsg: an empty file, not audio"));
    }
}

// Each case is encoded from a 2.7 s sine, decoded once by ffmpeg to raw samples and once by the
// decoder, and the two lengths are compared. The announced duration and the decoded one are
// checked apart, since either could be wrong alone.
TEST_F(AudioDecoderTest, OpensEveryKindOfAudioFfmpegMakesAtTheLengthItsOwnDecodeGives)
{
    struct Case { const char *name; QStringList options; int rate; };
    // The rate is that of the generated sine. It is chosen per codec, for instance 8000 Hz for
    // GSM, which is a narrow-band speech codec.
    const Case cases[] = {
        {"t.ac3", {QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-ac"), QStringLiteral("2")}, 44100},
        {"t.eac3", {QStringLiteral("-c:a"), QStringLiteral("eac3"), QStringLiteral("-ac"), QStringLiteral("2")}, 48000},
        {"t.dts", {QStringLiteral("-c:a"), QStringLiteral("dca"), QStringLiteral("-strict"), QStringLiteral("-2"),
                   QStringLiteral("-ac"), QStringLiteral("2")}, 44100},
        {"t.mp2", {QStringLiteral("-c:a"), QStringLiteral("mp2")}, 44100},
        {"t.gsm", {QStringLiteral("-c:a"), QStringLiteral("libgsm")}, 8000},
        {"t.g722", {QStringLiteral("-c:a"), QStringLiteral("g722")}, 16000},
        {"t.voc", {}, 22050},
        {"t.au", {}, 44100},
        {"t.wv", {}, 44100},
        {"t.tta", {}, 44100},
        {"t.aiff", {}, 44100},
        {"t.rm", {QStringLiteral("-c:a"), QStringLiteral("real_144")}, 8000},
        {"t.mka", {QStringLiteral("-c:a"), QStringLiteral("libopus")}, 48000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        const QString raw = path(QStringLiteral("decoded.raw"));
        ASSERT_TRUE(test::runFfmpeg(
            QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=330:sample_rate=%1:duration=2.7").arg(c.rate)}
            + c.options + QStringList{file}));
        ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("s16le"), raw}));
        auto decoder = AudioDecoder::open(file, SampleFormat::Int16);
        ASSERT_TRUE(decoder.ok()) << decoder.errorMessage().toStdString();
        const AudioFormat format = decoder.value()->format();
        // The integer division comes first and gives whole frames, then the rate turns them into
        // seconds. For 16-bit stereo at 44100 Hz, 476280 bytes are 119070 frames, which is 2.7 s.
        const double ffmpegSeconds = double(QFileInfo(raw).size() / format.bytesPerFrame()) / format.sampleRate;
        // Unlike the MP3 test, this one allows 50 ms, which is 2205 frames at 44100 Hz, so it
        // holds formats to about the right length and not to the exact frame.
        EXPECT_NEAR(decoder.value()->durationSeconds(), ffmpegSeconds, 0.05);
        const double decodedSeconds =
            double(decodeAll<std::int16_t>(*decoder.value()).size()) / format.channels / format.sampleRate;
        EXPECT_NEAR(decodedSeconds, ffmpegSeconds, 0.05);
    }
}

TEST_F(AudioDecoderTest, RefusesPlaylistsAndStreamDescriptionsWhateverTheyAreCalled)
{
    // Each would open the other file, or the network, if FFmpeg's reader of it were let in.
    ASSERT_FALSE(test::makeTone(path(QStringLiteral("real.mp3")), 2.0).isEmpty());
    // The files that the playlists name really exist. A reader that followed the reference would
    // therefore succeed and return a duration, and the mistake would show up as an opened file
    // instead of being hidden by a second error.
    ASSERT_FALSE(test::makeTone(path(QStringLiteral("real.wav")), 2.0).isEmpty());
    struct Case { const char *name; QByteArray text; const char *reason; };
    // Most names carry an audio extension while the text is a playlist or a stream description, so
    // the name must not decide. The last case has no marker line in its text, just two file names.
    const Case cases[] = {
        {"playlist.mp3",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n"
         "real.mp3\n#EXT-X-ENDLIST\n",
         "a playlist, not audio"},
        {"concat.mp3", "ffconcat version 1.0\nfile 'real.wav'\n", "a playlist, not audio"},
        {"manifest.m4a",
         "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT2S\" minBufferTime=\"PT1S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet mimeType=\"audio/mp4\">"
         "<Representation id=\"a\" bandwidth=\"1000\"><BaseURL>real.mp3</BaseURL></Representation>"
         "</AdaptationSet></Period></MPD>\n",
         "a playlist, not audio"},
        {"stream.ogg", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio 5004 RTP/AVP 0\n",
         "a network stream description, not audio"},
        {"list.m3u", "real.mp3\nreal.wav\n", "a playlist, not audio"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeText(QString::fromLatin1(c.name), c.text);
        const QString file = path(QString::fromLatin1(c.name));
        auto seconds = probeDurationSeconds(file);
        // The value is put into the message only when the assertion fails, which is exactly when
        // there is a value to take.
        ASSERT_FALSE(seconds.ok()) << "opened as " << seconds.value();
        EXPECT_EQ(seconds.errorMessage(), file + QStringLiteral(": ") + QLatin1String(c.reason));
        EXPECT_FALSE(AudioDecoder::open(file).ok());
    }
}

// The whole message is compared, path and reason, so a change of wording in the refusals has to be
// made here as well.
TEST_F(AudioDecoderTest, ARefusalNamesWhatTheFileIs)
{
    // The test pattern has no sound, so the file is a proper MP4 with a video stream and nothing
    // to play.
    const QString video = path(QStringLiteral("video.mp4"));
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=duration=1:size=64x64"), video}));
    const QString picture = path(QStringLiteral("cover.png"));
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("color=c=red:s=16x16"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                                 picture}));
    writeText(QStringLiteral("empty.mp3"), {});
    // A WAV of a codec nobody knows: format tag 0x1234.
    QByteArray wav = QByteArray::fromHex("524946462c0000005741564566"
                                         "6d7420100000003412010040"
                                         "1f0000803e00000200100064617461")
        + QByteArray::fromHex("08000000") + QByteArray(8, '\0');
    writeText(QStringLiteral("unknown.wav"), wav);

    struct Case { QString file; const char *reason; };
    const Case cases[] = {
        {video, "no audio stream (only video)"},
        {picture, "not audio (PNG image)"},
        {path(QStringLiteral("empty.mp3")), "an empty file, not audio"},
        {path(QStringLiteral("unknown.wav")), "FFmpeg here cannot decode this kind of audio (the file calls it 0x1234)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto seconds = probeDurationSeconds(c.file);
        ASSERT_FALSE(seconds.ok());
        EXPECT_EQ(seconds.errorMessage(), c.file + QStringLiteral(": ") + QLatin1String(c.reason));
    }
}

TEST_F(AudioDecoderTest, AnMp4OfTenThousandEditsOpensAndSeeks)
{
    // Every reopen used to put the demuxer's own index back entry by entry into the middle of
    // the one it had just built: quadratic, minutes for this file.
    const QString plain = path(QStringLiteral("plain.m4a"));
    const QString edited = path(QStringLiteral("edited.m4a"));
    // The source is 101 s long so that the 100 s covered by the edits fit inside it with a second
    // to spare.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:sample_rate=44100:duration=101"), QStringLiteral("-c:a"),
                                 QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("32k"), plain}));
    // The last two arguments are the number of edits and the samples in each: 441 samples at 44100
    // Hz are 10 ms, and 10000 of them make 100 s.
    ASSERT_EQ(test::runProgram(QStringLiteral("python3"),
                               {QStringLiteral(LISTRA_SOURCE_DIR "/tests/media/python/edit_list_mp4.py"), plain, edited,
                                QStringLiteral("10000"), QStringLiteral("441")})
                  .exitCode,
              0);
    // 10,000 edits of 10 ms each.
    const Result<double> seconds = probeDurationSeconds(edited);
    ASSERT_TRUE(seconds.ok()) << seconds.errorMessage().toStdString();
    EXPECT_NEAR(*seconds, 100.0, 0.05);
    auto decoder = AudioDecoder::open(edited);
    ASSERT_TRUE(decoder.ok());
    // Seeks to 90 s, back to 1 s and forward to 50 s, so both directions are tried. Nothing here
    // measures time; slow handling of the edits would show as a test that takes very long.
    for (const std::int64_t frame : {std::int64_t(44100 * 90), std::int64_t(44100), std::int64_t(44100 * 50)}) {
        ASSERT_TRUE(decoder.value()->seekToFrame(frame).ok());
        EXPECT_EQ(decoder.value()->position(), frame);
    }
}

// The samples of one uninterrupted decode serve as the reference, and whatever is read after a
// seek has to equal the same stretch of it bit for bit. Int16 output makes that comparison exact.
TEST_F(AudioDecoderTest, SeekGivesExactlyTheSamplesOfAFullDecode)
{
    // A low-bitrate VBR MP3 has its bit reservoir spread over many small frames; WMA has
    // timestamps in milliseconds only, coarser than a sample.
    struct Case { const char *name; QStringList options; };
    const Case cases[] = {{"seek.mp3", {}},
                          {"seek.wav", {}},
                          {"seek-vbr.mp3", {QStringLiteral("-q:a"), QStringLiteral("7"), QStringLiteral("-ac"), QStringLiteral("1")}},
                          {"seek.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(test::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=997:sample_rate=44100:duration=30"),
                                                QStringLiteral("-ac"), QStringLiteral("2")}
                                    + c.options + QStringList{file}));
        auto opened = AudioDecoder::open(file, SampleFormat::Int16);
        ASSERT_TRUE(opened.ok()) << opened.errorMessage().toStdString();
        AudioDecoder &decoder = *opened.value();
        const int channels = decoder.format().channels;
        // This leaves the decoder at the end of the file, so its first seek below goes backwards.
        const std::vector<std::int16_t> full = decodeAll<std::int16_t>(decoder);
        const std::int64_t total = decoder.totalFrames();
        ASSERT_EQ(std::int64_t(full.size()) / channels, total);

        // Backwards and forwards, near the start (inside the pre-roll), on and off frame
        // boundaries, and at the very end: on the decoder that read everything, on a fresh one
        // that has to find its way, and on a fresh one given the seek points of a scan.
        auto fresh = AudioDecoder::open(file, SampleFormat::Int16);
        auto scanned = AudioDecoder::open(file, SampleFormat::Int16);
        ASSERT_TRUE(fresh.ok() && scanned.ok());
        const std::atomic<bool> cancel{false};
        // A scan may give no index. The third decoder then behaves like the fresh one and has to
        // pass the same checks. The flag is never set, so the scan is not cancelled.
        if (auto index = decoder.scanSeekIndex(cancel))
            scanned.value()->adoptSeekIndex(*index);
        for (AudioDecoder *seeking : {&decoder, fresh.value().get(), scanned.value().get()}) {
            // An MP3 frame at this rate holds 1152 samples: 4608 is the start of the fifth one and
            // 4607 the sample before it, while 1152 * 100 + 577 falls just past the middle of a
            // frame. A target added here must not exceed the total, or the expected count below
            // turns negative.
            for (std::int64_t target : {std::int64_t(700000), std::int64_t(1), std::int64_t(0), std::int64_t(4607),
                                        std::int64_t(4608), std::int64_t(1152 * 100), std::int64_t(1152 * 100 + 577),
                                        std::int64_t(20000), std::int64_t(1000003), total - 1000, total}) {
                SCOPED_TRACE(target);
                ASSERT_TRUE(seeking->seekToFrame(target).ok());
                EXPECT_EQ(seeking->position(), target);
                std::vector<std::int16_t> chunk(std::size_t(channels) * 3000);
                auto frames = seeking->read(chunk.data(), 3000);
                ASSERT_TRUE(frames.ok());
                // Away from the end one read must fill all 3000 frames. From total - 1000 just
                // 1000 are left, and from total itself none, which must be a successful read of 0
                // frames.
                const std::int64_t expected = std::min<std::int64_t>(3000, total - target);
                ASSERT_EQ(frames.value(), expected);
                // Frame numbers become sample offsets by the channel count: frame 4607 in stereo
                // starts at sample 9214 of the full decode.
                EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + expected * channels, full.begin() + target * channels));
                EXPECT_EQ(seeking->position(), target + expected);
            }
        }
    }
}

TEST_F(AudioDecoderTest, SkipsDamagedAudioAndSaysWhereOnlyNoAudioAtAllIsRefused)
{
    // A quarter of a 20 s FLAC overwritten from its middle, a WAV whose last frame is cut in
    // two, and a FLAC whose every frame is gone.
    const QString flacPath = test::makeTone(path(QStringLiteral("broken.flac")), 20.0);
    const QString wavPath = test::makeTone(path(QStringLiteral("cut.wav")), 3.0, 44100, 2);
    const QString gonePath = test::makeTone(path(QStringLiteral("gone.flac")), 3.0);
    ASSERT_FALSE(flacPath.isEmpty() || wavPath.isEmpty() || gonePath.isEmpty());
    // Overwrites a stretch of the file in place. ReadWrite matters, because QFile empties an
    // existing file that is opened with WriteOnly alone. The file is closed when the lambda
    // returns, so the damage is on disk before a decoder looks.
    const auto damage = [](const QString &file, qint64 from, qint64 length) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(from);
        f.write(QByteArray(int(length), '\xff'));
    };
    const qint64 flacSize = QFileInfo(flacPath).size();
    damage(flacPath, flacSize / 2, flacSize / 4);
    ASSERT_TRUE(QFile::resize(wavPath, QFileInfo(wavPath).size() - 1));
    // The first 8192 bytes are kept so that the file still begins as a FLAC file and the refusal
    // comes from the lack of audio, not from an unknown format.
    damage(gonePath, 8192, QFileInfo(gonePath).size() - 8192);

    struct Case {
        QString file;
        double damagedFrom, damagedTo; // seconds
        double minimumSeconds;         // of audio that still comes out
    };
    // The FLAC is damaged from about 10 s to 15 s of 20 s, so about 15 s survive and 14 s are
    // asked for. The WAV loses one byte of its last frame at 3 s, so 132299 of 132300 frames
    // remain, well over 2.99 s.
    const Case cases[] = {{flacPath, 9.0, 11.0, 14.0}, {wavPath, 2.9, 3.1, 2.99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto opened = AudioDecoder::open(c.file, SampleFormat::Int16);
        ASSERT_TRUE(opened.ok()) << opened.errorMessage().toStdString();
        AudioDecoder &decoder = *opened.value();
        const std::vector<std::int16_t> all = decodeAll<std::int16_t>(decoder);
        EXPECT_GE(double(all.size()) / decoder.format().channels / decoder.format().sampleRate, c.minimumSeconds);
        // Asked after the full decode, when the decoder has met every damaged place in the file.
        const std::optional<DecodeDamage> found = decoder.damage();
        ASSERT_TRUE(found.has_value());
        EXPECT_GE(found->firstSeconds, c.damagedFrom);
        EXPECT_LE(found->firstSeconds, c.damagedTo);
        EXPECT_GE(found->count, 1);
        EXPECT_TRUE(found->description().startsWith(QStringLiteral("damaged audio skipped at "))) << found->description().toStdString();
    }

    // The counterpart to the cases above: a whole file must not be reported as damaged.
    auto untouched = AudioDecoder::open(test::makeTone(path(QStringLiteral("whole.flac")), 3.0));
    ASSERT_TRUE(untouched.ok());
    decodeAll<float>(*untouched.value());
    EXPECT_FALSE(untouched.value()->damage().has_value());

    // With no audio left the refusal has to come from opening, not from a later read, and the
    // probe has to agree.
    auto gone = AudioDecoder::open(gonePath);
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.errorMessage().startsWith(gonePath)) << gone.errorMessage().toStdString();
    EXPECT_EQ(probeDurationSeconds(gonePath).ok(), false);
}
