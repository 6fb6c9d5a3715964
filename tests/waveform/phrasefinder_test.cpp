/*
 * Builds recordings whose phrase times are known and checks that PhraseFinder::find gives them
 * back. makeLesson writes the samples and notes the expected phrases in the same pass, taking
 * times from the number of samples so far, so the two cannot drift apart. The samples go through a
 * WAV file, which is read in sequential and in parallel mode. Further tests cover a steady tone,
 * pure silence, a file that is not audio and a cancelled search.
 */
#include "waveform/phrasefinder.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace listra;

namespace {

constexpr int rate = 44100;

// A failed write is reported here but does not stop the test, which goes on with the empty path.
QString writeWav(const QString &path, const std::vector<float> &samples)
{
    const QString written = test::writeWav(path, samples, rate);
    EXPECT_FALSE(written.isEmpty()) << path.toStdString();
    return written;
}

// Tone bursts separated by gaps of 600, 150 and 300 ms over white noise of the given level,
// with one click in the middle of a long gap. Answers the phrases a listener would mark: bursts
// only 150 ms apart belong to one phrase, the click to none.
struct Lesson {
    std::vector<float> samples;
    PhraseList expected;
};

Lesson makeLesson(double noiseDecibels)
{
    const double gapsMs[] = {600, 150, 300, 600, 300, 150, 600, 150, 300, 1000, 300, 600, 150, 150, 600};
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The level becomes the standard deviation of the noise: -50 dB gives 10^-2.5, about 0.003,
    // and -30 dB about 0.03, against a tone that peaks at 0.3.
    std::normal_distribution<float> noise(0.0f, float(std::pow(10.0, noiseDecibels / 20.0)));
    Lesson lesson;
    auto silence = [&](double seconds) {
        for (long i = 0; i < std::lround(seconds * rate); ++i)
            lesson.samples.push_back(noise(random));
    };
    auto burst = [&](double seconds) {
        const long n = std::lround(seconds * rate);
        const long edge = rate / 200; // 5 ms in and out, so it does not click
        for (long i = 0; i < n; ++i) {
            // The smallest of the three wins: the rise, the fall or full volume. With an edge of
            // 220 samples, sample 110 gets half volume, and the first and last samples get none.
            const double ramp = std::min({1.0, double(i) / edge, double(n - 1 - i) / edge});
            const double tone = 0.3 * ramp * std::sin(2 * M_PI * 440.0 * double(i) / rate);
            lesson.samples.push_back(float(tone) + noise(random));
        }
    };
    auto now = [&] { return double(lesson.samples.size()) / rate; };

    silence(0.6);
    double phraseStart = now();
    for (std::size_t k = 0; k < std::size(gapsMs); ++k) {
        burst(0.9 + 0.1 * double(k % 5));
        const double gap = gapsMs[k] / 1000.0;
        if (gap < 0.25)
            continue;
        // The end is taken before the gap is written, so it falls right after the burst.
        lesson.expected.push_back({phraseStart, now()});
        // The 1000 ms entry becomes 500 ms of noise, a burst of 15 ms and another 500 ms.
        // phraseStart is set after all three, so the click leaves no trace in the expected list.
        if (gap >= 1.0) {
            silence(gap / 2);
            burst(0.015);
            silence(gap / 2);
        } else {
            silence(gap);
        }
        phraseStart = now();
    }
    // Long enough for the parallel reading to split it.
    while (now() < 45.0) {
        // Each round adds 1.8 s and ends in noise, so the recording closes with a pause and not in
        // the middle of a phrase.
        burst(1.2);
        lesson.expected.push_back({phraseStart, now()});
        silence(0.6);
        phraseStart = now();
    }
    return lesson;
}

} // namespace

TEST(PhraseFinder, FindsEveryGapOfAQuarterSecondOverQuietAndNoisyFloors)
{
    QTemporaryDir dir;
    for (const double noiseDecibels : {-70.0, -50.0, -30.0}) {
        SCOPED_TRACE(noiseDecibels);
        const Lesson lesson = makeLesson(noiseDecibels);
        const QString file = writeWav(dir.filePath(QStringLiteral("lesson%1.wav").arg(-noiseDecibels)), lesson.samples);

        const Result<PhraseList> sequential = PhraseFinder::find(file, ReadingMode::Sequential);
        ASSERT_TRUE(sequential.ok()) << sequential.errorMessage().toStdString();
        // The counts must agree before the loop below may index both lists.
        ASSERT_EQ(sequential->size(), lesson.expected.size());
        for (std::size_t i = 0; i < lesson.expected.size(); ++i) {
            EXPECT_NEAR((*sequential)[i].start, lesson.expected[i].start, 0.020) << "phrase " << i;
            EXPECT_NEAR((*sequential)[i].end, lesson.expected[i].end, 0.020) << "phrase " << i;
        }
        // Segments read at once join into exactly what one pass finds.
        const Result<PhraseList> parallel = PhraseFinder::find(file, ReadingMode::Parallel);
        ASSERT_TRUE(parallel.ok());
        EXPECT_EQ(*parallel, *sequential);
    }
}

TEST(PhraseFinder, ALevelThatHardlyVariesHasNoPauses)
{
    QTemporaryDir dir;
    // An even tone gives one phrase over the whole file, 0 to 132300 / 44100 = 3 s.
    std::vector<float> tone(std::size_t(rate * 3));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.2 * std::sin(2 * M_PI * 220.0 * double(i) / rate));
    const Result<PhraseList> held = PhraseFinder::find(writeWav(dir.filePath("held.wav"), tone), ReadingMode::Sequential);
    ASSERT_TRUE(held.ok());
    ASSERT_EQ(held->size(), 1u);
    EXPECT_DOUBLE_EQ(held->front().start, 0.0);
    EXPECT_NEAR(held->front().end, 3.0, 1e-9);

    // A file of zeros is a success with an empty list, unlike the error for a file that is not
    // audio.
    const Result<PhraseList> silent =
        PhraseFinder::find(writeWav(dir.filePath("silent.wav"), std::vector<float>(rate * 2, 0.0f)), ReadingMode::Sequential);
    ASSERT_TRUE(silent.ok());
    EXPECT_TRUE(silent->empty());

    const Result<PhraseList> notAudio = PhraseFinder::find(QStringLiteral(LISTRA_SOURCE_DIR "/README.md"), ReadingMode::Sequential);
    EXPECT_FALSE(notAudio.ok());
}

TEST(PhraseFinder, StopsWhenCancelled)
{
    QTemporaryDir dir;
    const QString file = writeWav(dir.filePath("lesson.wav"), makeLesson(-50).samples);
    // The flag is set before the search starts, so the outcome does not depend on timing. Both
    // modes must answer with an error, not with a short list.
    const std::atomic<bool> cancelled{true};
    for (ReadingMode mode : {ReadingMode::Sequential, ReadingMode::Parallel})
        EXPECT_FALSE(PhraseFinder::find(file, mode, &cancelled).ok());
}
