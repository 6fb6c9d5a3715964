#include "waveform/phrasefinder.h"
#include "waveform/samplesextractor.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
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
        ASSERT_EQ(sequential->size(), lesson.expected.size());
        for (std::size_t i = 0; i < lesson.expected.size(); ++i) {
            EXPECT_NEAR((*sequential)[i].start, lesson.expected[i].start, 0.020) << "phrase " << i;
            EXPECT_NEAR((*sequential)[i].end, lesson.expected[i].end, 0.020) << "phrase " << i;
        }
        // Segments read at once join into exactly what one pass finds, windows split between two
        // segments included; so does the waveform's reading, which finds the envelope on the way.
        const Result<PhraseList> parallel = PhraseFinder::find(file, ReadingMode::Parallel);
        ASSERT_TRUE(parallel.ok());
        EXPECT_EQ(*parallel, *sequential);
        const Result<PhraseFinder::Envelope> alone = PhraseFinder::envelope(file, ReadingMode::Sequential);
        ASSERT_TRUE(alone.ok());
        for (const ReadingMode mode : {ReadingMode::Sequential, ReadingMode::Parallel}) {
            EXPECT_EQ(PhraseFinder::envelope(file, mode)->decibels, alone->decibels);
            SamplesExtractor::Envelope withWaveform;
            const auto levels = SamplesExtractor::extractNow(file, std::nullopt, 800, mode, &withWaveform);
            ASSERT_TRUE(std::holds_alternative<SamplesExtractor::Levels>(levels));
            EXPECT_EQ(withWaveform.decibels, alone->decibels);
            EXPECT_DOUBLE_EQ(withWaveform.totalSeconds, alone->totalSeconds);
        }
    }
}

namespace {

// A spoken lesson made up from its parts: voiced phrases (a 140 Hz voice whose loudness rises
// and falls with its syllables), pauses over an optional noise bed, and what can sit in a
// pause or at a phrase's start. Answers where a listener would put each phrase.
class SpokenLesson {
public:
    explicit SpokenLesson(double bedDecibels) : _bed(bedDecibels) {}

    // A soft consonant (noise) of `onsetSeconds` at onsetDecibels leads into the voice.
    void phrase(double seconds, double onsetSeconds = 0, double onsetDecibels = 0)
    {
        const double start = now();
        const long onset = std::lround(onsetSeconds * rate);
        std::normal_distribution<float> hiss(0.0f, float(std::pow(10.0, onsetDecibels / 20.0)));
        for (long i = 0; i < onset; ++i)
            push(hiss(_random));
        const long n = std::lround(seconds * rate);
        const long edge = rate / 100;
        for (long i = 0; i < n; ++i) {
            const double t = double(i) / rate;
            const double ramp = std::min({1.0, double(i) / edge, double(n - 1 - i) / edge});
            const double syllables = 0.65 + 0.35 * std::cos(2 * M_PI * 4.0 * t);
            double voice = 0;
            for (int k = 1; k <= 12; ++k)
                voice += std::sin(2 * M_PI * 140.0 * k * t) / k;
            push(float(0.12 * ramp * syllables * voice));
        }
        _expected.push_back({start, now()});
    }
    // A pause, with a burst of noise at breathDecibels (a breath) of breathSeconds in its middle.
    void pause(double seconds, double breathSeconds = 0, double breathDecibels = 0)
    {
        const long n = std::lround(seconds * rate);
        const long breath = std::lround(breathSeconds * rate);
        std::normal_distribution<float> air(0.0f, float(std::pow(10.0, breathDecibels / 20.0)));
        for (long i = 0; i < n; ++i) {
            const bool inBreath = i >= (n - breath) / 2 && i < (n + breath) / 2;
            push(inBreath ? air(_random) : 0.0f);
        }
    }

    [[nodiscard]] const std::vector<float> &samples() const { return _samples; }
    [[nodiscard]] const PhraseList &expected() const { return _expected; }

private:
    void push(float sample)
    {
        std::normal_distribution<float> bed(0.0f, float(std::pow(10.0, _bed / 20.0)));
        _samples.push_back(sample + (_bed > -200 ? bed(_random) : 0.0f));
    }
    [[nodiscard]] double now() const { return double(_samples.size()) / rate; }

    double _bed;
    std::mt19937 _random{11};
    std::vector<float> _samples;
    PhraseList _expected;
};

constexpr double noBed = -1000;

struct PhraseCase {
    const char *name;
    const char *suffix; // the file the lesson is written as
    double bedDecibels;
    std::function<void(SpokenLesson &)> say;
};

} // namespace

// The voice peaks about 15 dB under full scale; every phrase must be found within 20 ms.
TEST(PhraseFinder, FindsThePhrasesOfSpokenLessons)
{
    const PhraseCase cases[] = {
        // A breath 40 dB under the voice in the middle of a pause neither splits the pause into
        // two short ones nor becomes a phrase.
        {"breath in a pause", ".wav", noBed, [](SpokenLesson &l) {
             for (int k = 0; k < 5; ++k) {
                 l.pause(0.6, 0.18, -58);
                 l.phrase(1.2 + 0.2 * k);
             }
             l.pause(0.6);
         }},
        // What the encoder leaves ringing in digitally silent pauses is not sound.
        {"260 ms pauses in a 128 kb/s MP3", ".mp3", noBed, [](SpokenLesson &l) {
             l.pause(0.5);
             for (int k = 0; k < 6; ++k) {
                 l.phrase(0.9 + 0.15 * k);
                 l.pause(0.26);
             }
             l.pause(0.3);
         }},
        // Pauses just over the shortest, wherever they fall between the envelope's windows.
        {"255 ms pauses in a WAV file", ".wav", -75, [](SpokenLesson &l) {
             l.pause(0.5);
             for (int k = 0; k < 8; ++k) {
                 l.phrase(0.8 + 0.0031 * k);
                 l.pause(0.255);
             }
             l.pause(0.3);
         }},
        // A first consonant 10 dB over the noise bed belongs to its phrase.
        {"soft onsets over noise", ".wav", -45, [](SpokenLesson &l) {
             l.pause(0.7);
             for (int k = 0; k < 5; ++k) {
                 l.phrase(1.0 + 0.1 * k, 0.08 + 0.01 * k, -35);
                 l.pause(0.5 + 0.1 * k);
             }
         }},
    };
    QTemporaryDir dir;
    int number = 0;
    for (const PhraseCase &c : cases) {
        SCOPED_TRACE(c.name);
        SpokenLesson lesson(c.bedDecibels);
        c.say(lesson);
        const QString name = QStringLiteral("lesson%1").arg(++number);
        const QString wav = writeWav(dir.filePath(name + QStringLiteral(".wav")), lesson.samples());
        QString file = wav;
        if (QString::fromLatin1(c.suffix) == QLatin1String(".mp3")) {
            file = dir.filePath(name + QStringLiteral(".mp3"));
            ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                         QStringLiteral("-b:a"), QStringLiteral("128k"), file}));
        }
        const Result<PhraseList> found = PhraseFinder::find(file, ReadingMode::Sequential);
        ASSERT_TRUE(found.ok()) << found.errorMessage().toStdString();
        const PhraseList &expected = lesson.expected();
        ASSERT_EQ(found->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR((*found)[i].start, expected[i].start, 0.020) << "phrase " << i;
            EXPECT_NEAR((*found)[i].end, expected[i].end, 0.020) << "phrase " << i;
        }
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
