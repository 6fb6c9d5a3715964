/*
 * Runs the render command and checks the WAV file it writes by reading the header fields and
 * samples straight from the bytes. Good renderings are judged by their length and, for the tone,
 * by its measured pitch; refused ones by exit code, message and the absence of an output file. Two
 * tests make an input with one special trait: a length whose rendering outgrows the WAV format,
 * and a missing last byte.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class RenderCommand : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString tone = listra::test::makeTone(dir.filePath("tone.mp3"), 4.0, 44100, 2, 440.0);
    // Only a name at first: the file exists once a command has written it, which is what the
    // refusal tests look for.
    QString out = dir.filePath("out.wav");
};

TEST_F(RenderCommand, RendersTheStretchAtTheRateWithThePitchKept)
{
    // The stretch from 1 to 3 holds 2 s of sound, so the three rates should give 2 s, about 2.67 s
    // and 1 s. Each pass writes over the same output file.
    for (double rate : {1.0, 0.75, 2.0}) {
        const auto run = cli({"render", tone, "--rate", QString::number(rate), "--from", "1", "--to", "3", "-o", out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        // 44 bytes is the plain WAV header: 12 for RIFF, 24 for the format chunk, 8 for the head
        // of the data chunk. The assertion also keeps the reads at fixed offsets below inside the
        // buffer.
        ASSERT_GT(wav.size(), 44);
        EXPECT_EQ(wav.left(4), "RIFF");
        EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 2);      // channels
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u); // rate
        EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16);     // bits
        const quint32 dataBytes = qFromLittleEndian<quint32>(wav.constData() + 40);
        EXPECT_EQ(dataBytes, quint32(wav.size() - 44));
        // A frame is one 16-bit sample for each of two channels, 4 bytes.
        const long frames = long(dataBytes / 4);
        EXPECT_NEAR(double(frames) / 44100, 2.0 / rate, 0.1) << rate;

        const auto *samples = reinterpret_cast<const qint16 *>(wav.constData() + 44);
        long crossings = 0;
        // The first tenth and the last fifth are left out, so that the edges of the rendering do
        // not disturb the count.
        const long from = frames / 10, to = frames - frames / 5;
        // Index 2 * i picks the left channel of the interleaved samples. A sine rises through zero
        // once a cycle, so crossings per second are its frequency. At rate 2, about 44100 frames
        // leave 0.7 s to measure and some 308 crossings, which is 440 Hz; a pitch that rose with
        // the speed would give 880.
        for (long i = from + 1; i < to; ++i)
            if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0)
                ++crossings;
        EXPECT_NEAR(double(crossings) / (double(to - from) / 44100), 440.0, 5.0) << rate;
    }
}

TEST_F(RenderCommand, BadRatesInputsAndUsage)
{
    // Every refusal names what was wrong; bad usage also shows the usage line.
    const QString silentWav = listra::test::writeWav(dir.filePath("empty.wav"), {}); // a header, no samples
    // Code 2 means the command line is wrong in itself, code 1 that a well-formed request cannot
    // be met. So --to 20 with --from 50 gives 2, but --from 4 gives 1, since only the 4 s file
    // shows that nothing is left there.
    const struct {
        QStringList arguments;
        int code;
        QString named;
    } cases[] = {
        {{"render", tone, "--rate", "0.4", "-o", out}, 1, "--rate 0.4"},
        {{"render", tone, "--rate", "2.5", "-o", out}, 1, "--rate 2.5"},
        {{"render", dir.filePath("missing.mp3"), "--rate", "1", "-o", out}, 1, "missing.mp3"},
        {{"render", dir.path(), "--rate", "1", "-o", out}, 1, dir.path()},
        {{"render", tone, "--rate", "1", "-o", dir.filePath("no/such/folder/out.wav")}, 1, "out.wav"},
        {{"render", tone, "-o", out}, 2, "missing --rate"},
        {{"render", tone, "--rate", "fast", "-o", out}, 2, "--rate: 'fast' is not a number"},
        {{"render", tone, "--rate", "1"}, 2, "missing -o"},
        {{"render", "--rate", "1", "-o", out}, 2, "missing AUDIO"},
        {{"render", tone, tone, "--rate", "1", "-o", out}, 2, "unexpected argument"},
        {{"render", tone, "--rate", "1", "-o", out, "--from", "50", "--to", "20"}, 2, "--to 20 is not after --from 50"},
        {{"render", tone, "--rate", "1", "-o", out, "--from", "-2"}, 2, "--from -2"},
        {{"render", tone, "--rate", "1", "-o", out, "--loud"}, 2, "unknown option '--loud'"},
        {{"render", tone, "--rate", "1", "-o", out, "--to"}, 2, "--to needs a value"},
        {{"render", tone, "--rate", "1", "--rate", "2", "-o", out}, 2, "--rate is given twice"},
        {{"render", silentWav, "--rate", "1", "-o", out}, 1, "empty.wav: the file holds no audio"},
        {{"render", tone, "--rate", "1", "-o", out, "--from", "4"}, 1, "--from 4 is not before the end"},
    };
    for (const auto &c : cases) {
        const auto run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.code) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("listra-cli: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
        // Comparing the two truths checks both directions: the usage line appears with code 2 and
        // stays away with code 1.
        EXPECT_EQ(run.err.contains("usage: listra-cli render"), c.code == 2) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RenderCommand, ARenderingNoWavCanHoldIsRefusedBeforeAnythingIsWritten)
{
    // Four hours of silence at 1000 Hz compress to little; at half speed they would take 5 GB
    // of 44.1 kHz stereo.
    const QString long4h = dir.filePath("long.flac");
    // 14400 s at half speed become 28800 s; at 44100 frames of 4 bytes that is 5,080,320,000
    // bytes, more than the 4,294,967,295 a 32-bit size field can state.
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=1000:cl=mono", "-t", "14400", long4h}));
    const auto run = cli({"render", long4h, "--rate", "0.5", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("more than the 4 GB a WAV file can hold")) << run.err.toStdString();
    // Hidden files are listed too, so a leftover temporary file under a dotted name would also
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' '), "long.flac tone.mp3");

    // The same file from a place near its end fits.
    const auto part = cli({"render", long4h, "--rate", "0.5", "--from", "14390", "-o", out});
    EXPECT_EQ(part.exitCode, 0) << part.err.toStdString();
    // The 10 s from 14390 to 14400 last 20 s at half speed.
    EXPECT_NEAR(double(QFileInfo(out).size() - 44) / (44100 * 4), 20.0, 0.2);
}

TEST_F(RenderCommand, DamagedAudioIsSkippedAndTold)
{
    const QString flac = listra::test::makeTone(dir.filePath("cut.flac"), 5.0, 44100, 2);
    ASSERT_FALSE(flac.isEmpty());
    // One byte short, as a file cut off in a copy.
    ASSERT_TRUE(QFile::resize(flac, QFileInfo(flac).size() - 1));
    // Damage is a warning, not a failure: the command ends with 0, prints a single line saying
    // where it skipped, and still renders more than 4.8 of the 5 s.
    const auto run = cli({"render", flac, "--rate", "1", "-o", out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("listra-cli: " + flac + ": damaged audio skipped at 0:04.")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_GT(double(QFileInfo(out).size() - 44) / (44100 * 4), 4.8);
}

} // namespace
