/*
 * Runs SamplesExtractor on files made with ffmpeg and checks levels, maxima, errors and the
 * delivery of results. Levels are scaled so that 0 is full scale and 1 the floor of -50 dB, while
 * sampleMax stays in decibels. Most tests call extractNow, which returns its outcome directly, and
 * unpack it with levelsOf. The tests of extractSamples look at its callbacks: some errors arrive
 * within the call, other results later on the main thread. Expected levels are worked out by hand
 * or from ffmpeg's own decoding.
 */
#include "waveform/samplesextractor.h"

#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace listra;

namespace {

using Kind = SamplesExtractorError::Kind;

class SamplesExtractorTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so each has its own directory and fixed names
    // such as raw.s16 do not clash between tests.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // An ffmpeg audio source written as 16-bit WAV.
    QString generate(const QString &name, const QString &source, int channels = 1)
    {
        const QString file = path(name);
        // A failed run is reported here without ending the test, and the path is returned all the
        // same.
        EXPECT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                     QStringLiteral("-ac"), QString::number(channels), file}));
        return file;
    }

    // The file's samples as ffmpeg itself decodes them.
    std::vector<std::int16_t> rawSamples(const QString &file)
    {
        const QString raw = path(QStringLiteral("raw.s16"));
        EXPECT_TRUE(test::runFfmpeg({QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("s16le"), raw}));
        QFile in(raw);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // Channels stay interleaved, so a stereo file gives two values for each moment.
        std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }
};

// An error is recorded as a test failure and gives empty levels, so the caller can go on to its
// own checks. A Silent outcome also gives empty levels, but without a failure.
SamplesExtractor::Levels levelsOf(const SamplesExtractor::Outcome &outcome)
{
    if (const auto *error = std::get_if<SamplesExtractorError>(&outcome))
        ADD_FAILURE() << error->description().toStdString();
    const auto *levels = std::get_if<SamplesExtractor::Levels>(&outcome);
    return levels ? *levels : SamplesExtractor::Levels{};
}

} // namespace

TEST_F(SamplesExtractorTest, StereoTenSecondsGivesEightHundredBlocksAndARemainder)
{
    // 2 x 44100 x 10 samples / 800 points: blocks of 1102 samples, 400 left for a last value.
    const QString file = test::makeTone(path(QStringLiteral("stereo.wav")), 10.0, 44100, 2, 331.0);
    const auto samples = rawSamples(file);
    // The indices below reach 800 x 1102 + 400 = 882000, so the decoded length must be right
    // before they are used.
    ASSERT_EQ(samples.size(), 882000u);

    const auto result = levelsOf(SamplesExtractor::extractNow(file, std::nullopt, 800, SamplesExtractor::Mode::Sequential));
    ASSERT_EQ(result.levels.size(), 801u);
    // The mean runs over the interleaved samples of both channels together. Dividing by -50 turns
    // decibels into the extractor's scale: a steady -6 dB would give 0.12.
    auto expected = [&](std::size_t from, std::size_t count) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i)
            sum += std::clamp(20.0 * std::log10(std::abs(double(samples[i])) / 32768.0), -50.0, 0.0);
        return sum / double(count) / -50.0;
    };
    for (std::size_t k = 0; k < 800; k += 37)
        EXPECT_NEAR(result.levels[k], expected(k * 1102, 1102), 2e-6) << k;
    EXPECT_NEAR(result.levels[800], expected(800 * 1102, 400), 2e-6);
    // Multiplying by -50 leads back to decibels, where the smallest level is the loudest block.
    // sampleMax is that block's mean, not the peak of a single sample.
    float loudest = -std::numeric_limits<float>::infinity();
    for (float level : result.levels)
        loudest = std::max(loudest, level * -50.0f);
    EXPECT_NEAR(result.sampleMax, loudest, 1e-4);
}

TEST_F(SamplesExtractorTest, ATimeRangeReadsOnlyItsPart)
{
    // One second of silence, one of full scale, one of silence.
    const QString file = generate(QStringLiteral("steps.wav"),
                                  QStringLiteral("aevalsrc=if(gte(n\\,8000)*lt(n\\,16000)\\,if(lt(mod(n\\,20)\\,10)\\,1\\,-1)\\,0):s=8000:d=3"));
    // The second number is a length, not an end: this covers the 8000 samples of the loud second.
    // The block length comes from the range here, 8000 / 10 = 800. One silent sample too many
    // would raise a level by 1/800, well over the tolerance.
    const auto loud = levelsOf(SamplesExtractor::extractNow(file, ExtractionTimeRange{1.0, 1.0}, 10));
    ASSERT_EQ(loud.levels.size(), 10u); // 8000 samples in blocks of 800, nothing left over
    for (float level : loud.levels)
        EXPECT_NEAR(level, 0.0f, 1e-4f);

    // Open-ended: the block length still comes from the whole track (24000 / 10 = 2400).
    const auto tail = levelsOf(SamplesExtractor::extractNow(
        file, ExtractionTimeRange{1.5, std::numeric_limits<double>::infinity()}, 10));
    ASSERT_EQ(tail.levels.size(), 5u); // 12000 samples: 5 blocks of 2400
    EXPECT_NEAR(tail.levels[0], 0.0f, 1e-4f);
    // This block covers samples 14400 to 16799 and the square wave stops at 16000. The mean is
    // taken over decibels, (1600 x 0 + 800 x -50) / 2400 = -16.7 dB, which is a third of the
    // floor.
    EXPECT_NEAR(tail.levels[1], 1.0f / 3.0f, 1e-4f); // 1600 loud samples, 800 silent ones
    EXPECT_NEAR(tail.levels[4], 1.0f, 1e-5f);
}

TEST_F(SamplesExtractorTest, SilenceFullScaleAndTinyTracks)
{
    const QString silence = generate(QStringLiteral("silence.wav"), QStringLiteral("anullsrc=r=8000:cl=stereo:d=2"), 2);
    const auto quiet = levelsOf(SamplesExtractor::extractNow(silence, std::nullopt, 50));
    // 2 s x 8000 x 2 channels = 32000 samples, in 50 blocks of 640 with no remainder.
    ASSERT_EQ(quiet.levels.size(), 50u);
    for (float level : quiet.levels)
        EXPECT_FLOAT_EQ(level, 1.0f);
    EXPECT_FLOAT_EQ(quiet.sampleMax, -50.0f);

    // Samples of +32767 and -32768 only.
    const QString square = generate(QStringLiteral("square.wav"),
                                    QStringLiteral("aevalsrc=if(lt(mod(n\\,100)\\,50)\\,1\\,-1):s=8000:d=2"));
    const auto loud = levelsOf(SamplesExtractor::extractNow(square, std::nullopt, 40));
    ASSERT_EQ(loud.levels.size(), 40u);
    for (float level : loud.levels)
        EXPECT_NEAR(level, 0.0f, 1e-4f);
    EXPECT_NEAR(loud.sampleMax, 0.0f, 1e-3f);

    // More values asked for than there are samples: one value per sample.
    const QString tiny = generate(QStringLiteral("tiny.wav"), QStringLiteral("aevalsrc=0.5:s=8000:n=64:d=0.008"));
    // 64 / 1000 rounds down to 0, so the 64 levels show that a block is never shorter than one
    // sample.
    const auto each = levelsOf(SamplesExtractor::extractNow(tiny, std::nullopt, 1000));
    EXPECT_EQ(each.levels.size(), 64u);

    // A track without samples is a success with no levels, not an error, and its maximum keeps the
    // value for nothing reduced.
    const QString empty = generate(QStringLiteral("empty.wav"), QStringLiteral("anullsrc=r=8000:cl=mono:d=0"));
    const auto nothing = levelsOf(SamplesExtractor::extractNow(empty, std::nullopt, 100));
    EXPECT_TRUE(nothing.levels.empty());
    EXPECT_EQ(nothing.sampleMax, -std::numeric_limits<float>::infinity());

    // Asking for no points gives Silent even for a sound file, which is neither levels nor an
    // error.
    EXPECT_TRUE(std::holds_alternative<SamplesExtractor::Silent>(SamplesExtractor::extractNow(square, std::nullopt, 0)));
}

TEST_F(SamplesExtractorTest, ErrorsBeforeReadingArriveAtOnce)
{
    QFile text(path(QStringLiteral("words.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no sound in here\n");
    text.close();
    const QString video = path(QStringLiteral("video.mp4"));
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=s=32x32:d=1"), QStringLiteral("-c:v"),
                                 QStringLiteral("mpeg4"), video}));

    struct Case { QString file; Kind kind; };
    // A null path gives assetNotFound, whereas a path that names no file gives platformError, the
    // same as content that cannot be opened as audio.
    const Case cases[] = {{QString(), Kind::assetNotFound},
                          {path(QStringLiteral("words.mp3")), Kind::platformError},
                          {path(QStringLiteral("absent.mp3")), Kind::platformError},
                          {video, Kind::audioTrackMediaTypeMissMatch}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        std::optional<SamplesExtractorError> failed;
        std::optional<QString> handedBack;
        SamplesExtractor::extractSamples(
            c.file, std::nullopt, 100, [](const std::vector<float> &, const std::optional<QString> &, float) { FAIL(); },
            [&](const SamplesExtractorError &error, const std::optional<QString> &identifier) {
                failed = error;
                handedBack = identifier;
            },
            QStringLiteral("tag"));
        // No event loop has run since the call, so this holds because the failure callback was
        // called before extractSamples returned. That also makes it sound for the callbacks to
        // capture locals of this loop by reference.
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->kind, c.kind);
        EXPECT_EQ(handedBack, QStringLiteral("tag"));
        // For a file that opens but has no audio track, the error names the kind of media found
        // instead.
        if (c.kind == Kind::audioTrackMediaTypeMissMatch) {
            EXPECT_EQ(failed->mediatype, QStringLiteral("video"));
        }
        if (c.kind == Kind::platformError) {
            EXPECT_TRUE(failed->message.startsWith(c.file));
        }
    }
}

TEST_F(SamplesExtractorTest, ResultsArriveOnTheMainThreadForEveryExtraction)
{
    const QString tone = test::makeTone(path(QStringLiteral("tone.flac")), 3.0);
    // A quarter of one file overwritten from its middle: what decodes is reduced. Every frame of
    // the other overwritten: it opens as a container but yields no audio.
    const QString broken = test::makeTone(path(QStringLiteral("broken.flac")), 20.0);
    const QString gone = test::makeTone(path(QStringLiteral("gone.flac")), 20.0);
    // The number is a marker for the kind of damage, not an offset: 2 spoils a quarter of the file
    // from its middle, 0 everything after the header.
    for (const auto &[file, from] : {std::pair{broken, 2}, std::pair{gone, 0}}) {
        QFile flac(file);
        ASSERT_TRUE(flac.open(QIODevice::ReadWrite));
        const qint64 start = from == 2 ? flac.size() / 2 : 8300; // past the stream header
        flac.seek(start);
        // Writing in place leaves the header and the size of the file as they were, so the track
        // still states its full 20 seconds.
        flac.write(QByteArray(int(from == 2 ? flac.size() / 4 : flac.size() - start), '\xff'));
    }

    std::vector<QString> succeeded;
    std::optional<SamplesExtractorError> failed;
    // Both callbacks write to locals without a lock. This works because they run on the main
    // thread, and because the test waits for all four results before those locals go away.
    auto success = [&](const std::vector<float> &levels, const std::optional<QString> &identifier, float) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        const QString name = identifier.value_or(QString());
        // The block length comes from the track's stated length, so the damaged file gives the
        // blocks of what decoded: about three quarters.
        if (name == QLatin1String("broken")) {
            // Three quarters of 20 blocks are 15. The range leaves room for frames lost or kept at
            // the edges of the damage.
            EXPECT_GE(levels.size(), 14u);
            EXPECT_LE(levels.size(), 17u);
        } else {
            EXPECT_EQ(levels.size(), 20u);
        }
        succeeded.push_back(name);
    };
    auto failure = [&](const SamplesExtractorError &error, const std::optional<QString> &) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        failed = error;
    };
    // Two running extractions of the same file both call back.
    SamplesExtractor::extractSamples(tone, std::nullopt, 20, success, failure, QStringLiteral("first"));
    SamplesExtractor::extractSamples(tone, std::nullopt, 20, success, failure, QStringLiteral("second"));
    SamplesExtractor::extractSamples(broken, std::nullopt, 20, success, failure, QStringLiteral("broken"));
    SamplesExtractor::extractSamples(gone, std::nullopt, 20, success, failure);
    EXPECT_TRUE(succeeded.empty()); // never from within the call
    ASSERT_TRUE(test::waitUntil([&] { return succeeded.size() == 3 && failed.has_value(); }, 60000));
    // The extractions run at the same time and may finish in any order, so the names are sorted
    // before they are compared.
    std::sort(succeeded.begin(), succeeded.end());
    EXPECT_EQ(succeeded, (std::vector<QString>{QStringLiteral("broken"), QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(failed->kind, Kind::readingError);
    EXPECT_TRUE(failed->message.startsWith(QStringLiteral("could not load asset: ") + gone)) << failed->message.toStdString();

    // The damage is told with what was extracted; an undamaged file has none.
    const auto outcome = SamplesExtractor::extractNow(broken, std::nullopt, 20);
    const auto *levels = std::get_if<SamplesExtractor::Levels>(&outcome);
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->damage.has_value());
    // The damage starts near the middle of 20 seconds, so the time given begins with minute 0.
    EXPECT_TRUE(levels->damage->startsWith(QStringLiteral("damaged audio skipped at 0:"))) << levels->damage->toStdString();
    const auto whole = SamplesExtractor::extractNow(tone, std::nullopt, 20);
    EXPECT_FALSE(std::get<SamplesExtractor::Levels>(whole).damage.has_value());
}

TEST_F(SamplesExtractorTest, ParallelSegmentsEqualOnePass)
{
    // Four minutes of changing noise: long enough to be split into many segments.
    const QString file = path(QStringLiteral("long.mp3"));
    // The volume swings between 0.2 and 1 about every 22 seconds, so a segment joined in the wrong
    // place would show in the levels. eval=frame is needed for this, as the filter otherwise works
    // out the expression once. MP3 frames can lean on data from earlier ones, which makes starting
    // in the middle of the file the hard case.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("anoisesrc=d=240:c=pink:r=44100:a=0.4:seed=7"), QStringLiteral("-af"),
                                 QStringLiteral("volume='0.2+0.8*abs(sin(t/7))':eval=frame"), QStringLiteral("-ac"),
                                 QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"), file}));
    // Of the nominal 240 x 44100 x 2 = 21168000 samples, 800 points make blocks of 26460 with none
    // over, while 997 points make blocks of 21231 and leave 693.
    for (int points : {800, 997}) {
        SCOPED_TRACE(points);
        const auto one = levelsOf(SamplesExtractor::extractNow(file, std::nullopt, points, SamplesExtractor::Mode::Sequential));
        const auto many = levelsOf(SamplesExtractor::extractNow(file, std::nullopt, points, SamplesExtractor::Mode::Parallel));
        ASSERT_EQ(many.levels.size(), one.levels.size());
        // The block length is rounded down, so there can be more levels than points but not fewer.
        ASSERT_GE(one.levels.size(), std::size_t(points));
        for (std::size_t i = 0; i < one.levels.size(); ++i)
            ASSERT_NEAR(many.levels[i], one.levels[i], 1e-4) << i;
        EXPECT_NEAR(many.sampleMax, one.sampleMax, 1e-4);
    }
}
