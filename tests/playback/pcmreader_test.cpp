/*
 * Reads three-second tones of several rates and channel counts through PcmReader and checks that
 * the converted length is exact and that seeking gives the same samples as reading straight
 * through. One reader serves all steps for a file, so each seek starts from a reader that has
 * already reached its end.
 */
#include "playback/pcmreader.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace listra;

namespace {

std::vector<float> readToEnd(PcmReader &reader)
{
    std::vector<float> all;
    std::vector<float> block(4000 * PcmReader::channels);
    for (;;) {
        // Counts are in frames while the buffer holds interleaved samples, hence the factor of
        // channels. A short block is not taken for the end; only zero frames or an error stops the
        // loop.
        auto frames = reader.read(block.data(), 4000);
        EXPECT_TRUE(frames.ok()) << frames.errorMessage().toStdString();
        if (!frames || *frames == 0)
            return all;
        all.insert(all.end(), block.begin(), block.begin() + *frames * PcmReader::channels);
    }
}

TEST(PcmReaderTest, ConvertedFilesKeepEveryFrameAndSeeksLandExactly)
{
    QTemporaryDir dir;
    for (auto [rate, channels] : {std::pair{48000, 1}, std::pair{22050, 2}, std::pair{44100, 1}}) {
        const QString file = test::makeTone(dir.filePath(QStringLiteral("tone-%1-%2.wav").arg(rate).arg(channels)),
                                            3.0, rate, channels);
        ASSERT_FALSE(file.isEmpty());
        auto reader = PcmReader::open(file);
        ASSERT_TRUE(reader.ok()) << reader.errorMessage().toStdString();
        const std::vector<float> whole = readToEnd(**reader);
        const auto frames = std::int64_t(whole.size() / PcmReader::channels);
        EXPECT_EQ(frames, (*reader)->totalFrames()) << rate << " Hz";
        EXPECT_EQ(frames, 3 * PcmReader::sampleRate) << rate << " Hz";

        // Each seek reads on to the end and must give what reading from the start gave there.
        for (std::int64_t target : {std::int64_t{0}, std::int64_t{1}, std::int64_t{12345}, std::int64_t{100001}, frames - 7}) {
            ASSERT_TRUE((*reader)->seekToFrame(target).ok());
            const std::vector<float> rest = readToEnd(**reader);
            // The comparison is exact, so a seek must leave no trace of earlier conversion. The
            // last target leaves just 7 frames.
            const std::vector<float> expected(whole.begin() + target * PcmReader::channels, whole.end());
            EXPECT_TRUE(rest == expected) << rate << " Hz from frame " << target << ": " << rest.size() / 2
                                          << " frames, expected " << expected.size() / 2;
        }
        // Seeking past the end succeeds and then reads nothing.
        ASSERT_TRUE((*reader)->seekToFrame(frames + 1000).ok());
        EXPECT_TRUE(readToEnd(**reader).empty()) << rate << " Hz";
    }
}

} // namespace
