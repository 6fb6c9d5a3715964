/*
 * Runs the command-line program as a separate process and checks what its probe, waveform and
 * phrases commands print and which exit code they give. The fixture gives each test a fresh
 * temporary folder with a three-second stereo tone and a text file under an .mp3 name. Tests that
 * need tags, chapters or pauses make further media there with ffmpeg. The codes follow one
 * pattern: 0 for success, 1 when an input cannot be read as audio, 2 when a required argument is
 * left out.
 */
#include "tests/support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class MediaCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        tone = listra::test::makeTone(dir.filePath("tone.wav"), 3.0, 44100, 2);
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // tone.
        ASSERT_FALSE(tone.isEmpty());
        QFile text(dir.filePath("notes.mp3"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // The text may sit in the file's buffer until the QFile is destroyed at the end of SetUp,
        // which is still before a test starts the program.
        text.write("not audio at all\n");
    }
    QTemporaryDir dir;
    QString tone;
};

TEST_F(MediaCommands, ProbePrintsDurationsAndGoesOnPastFilesThatAreNotAudio)
{
    // The text file stands between two good ones: the third output line shows that probe went on
    // after it, while the exit code still reports the failure.
    const listra::test::ProgramRun run = cli({"probe", tone, dir.filePath("notes.mp3"), tone});
    EXPECT_EQ(run.exitCode, 1);
    // The two-argument arg() puts the tone's path in both %1 places and replaces in a single pass,
    // so a percent sign inside a path is not taken for a place marker.
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("3.000\t%1\n?\t%2\n3.000\t%1\n").arg(tone, dir.filePath("notes.mp3")));
    EXPECT_EQ(cli({"probe", tone}).exitCode, 0);
    EXPECT_EQ(cli({"probe"}).exitCode, 2);
}

TEST_F(MediaCommands, ProbeAsJsonDescribesEachFileOnALineOfItsOwn)
{
    const QString cover = dir.filePath("cover.png");
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", cover}));
    const QString mp3 = dir.filePath("tagged.mp3");
    // The two maps take the sound from the first input and the picture from the second; copying
    // the video stream embeds the PNG as it is.
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=2", "-i", cover, "-map", "0", "-map", "1",
                                         "-c:v", "copy", "-metadata", "title=Leçon 1", "-metadata", "artist=Anne",
                                         "-metadata", "album=Cours", "-metadata", "track=1", mp3}));
    QFile chapters(dir.filePath("chapters.txt"));
    ASSERT_TRUE(chapters.open(QIODevice::WriteOnly));
    // Only the first pass writes the header that ffmpeg expects at the start of a metadata file.
    // The time base makes START and END milliseconds: i = 2 gives 2000 to 3000 and "Part 3",
    // checked below as 2.0 to 3.0.
    for (int i = 0; i < 3; ++i)
        chapters.write(QStringLiteral("%1[CHAPTER]\nTIMEBASE=1/1000\nSTART=%2\nEND=%3\ntitle=Part %4\n")
                           .arg(i == 0 ? ";FFMETADATA1\n" : "").arg(i * 1000).arg(i * 1000 + 1000).arg(i + 1).toUtf8());
    // Closing flushes the text to disk; ffmpeg opens the file by name and could otherwise find it
    // empty.
    chapters.close();
    const QString m4b = dir.filePath("book.m4b");
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=3", "-i", chapters.fileName(), "-map", "0",
                                         "-map_chapters", "1", "-c:a", "aac", "-f", "ipod", m4b}));

    const listra::test::ProgramRun run = cli({"probe", "--json", mp3, m4b, dir.filePath("notes.mp3")});
    EXPECT_EQ(run.exitCode, 1);
    // Without trimmed() the final newline would add an empty fourth element.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    const QJsonObject tagged = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(tagged["path"].toString(), mp3);
    // An MP3 frame holds 1152 samples, so the 88200 samples of 2 s fill no whole number of frames.
    // Counting 77 full frames would give 2.011 s and fail here.
    EXPECT_NEAR(tagged["duration"].toDouble(), 2.0, 0.001);
    EXPECT_EQ(tagged["codec"].toString(), "mp3");
    EXPECT_EQ(tagged["sampleRate"].toInt(), 44100);
    EXPECT_EQ(tagged["channels"].toInt(), 1);
    EXPECT_GT(tagged["bitRate"].toInt(), 0);
    // The whole object is compared, so a further tag in the output would fail the test too. The
    // track number stays text.
    EXPECT_EQ(tagged["tags"].toObject(),
              (QJsonObject{{"title", "Leçon 1"}, {"artist", "Anne"}, {"album", "Cours"}, {"track", "1"}}));
    EXPECT_EQ(tagged["chapters"].toArray(), QJsonArray());
    EXPECT_EQ(tagged["cover"].toBool(), true);

    const QJsonObject book = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(book["codec"].toString(), "aac");
    EXPECT_EQ(book["cover"].toBool(), false);
    const QJsonArray parts = book["chapters"].toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[2].toObject(), (QJsonObject{{"start", 2.0}, {"end", 3.0}, {"title", "Part 3"}}));

    const QJsonObject refused = QJsonDocument::fromJson(lines[2]).object();
    // keys() comes back sorted, so this list means that a refused file has these two members and
    // no others.
    EXPECT_EQ(refused.keys(), (QStringList{"error", "path"}));
    EXPECT_TRUE(refused["error"].toString().startsWith(dir.filePath("notes.mp3") + ": "));
    EXPECT_EQ(cli({"probe", "--json", mp3}).exitCode, 0);
}

TEST_F(MediaCommands, WaveformPrintsLevelsAndDrawsTheImage)
{
    const QString png = dir.filePath("wave.png");
    const listra::test::ProgramRun run = cli({"waveform", tone, "--points", "8", "--png", png, "--height", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    // The number of levels may exceed the points asked for, but the image is exactly as wide as
    // --points says.
    EXPECT_GE(json["levels"].toArray().size(), 8);
    EXPECT_TRUE(json["sampleMax"].isDouble());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 20);

    const listra::test::ProgramRun bad = cli({"waveform", dir.filePath("notes.mp3"), "--points", "8"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.startsWith("listra-cli: ")) << bad.err.toStdString();
    EXPECT_EQ(cli({"waveform", tone}).exitCode, 2);
}

} // namespace

TEST_F(MediaCommands, PhrasesPrintsEachStretchBetweenPausesAsJson)
{
    // Tone, half a second of silence, tone.
    const QString lesson = dir.filePath("lesson.wav");
    // The graph uses the first input twice: 1 s of tone, 0.5 s of silence, 1 s of tone. The
    // phrases should therefore run from 0 to 1 and from 1.5 to 2.5, each edge within 20 ms.
    ASSERT_TRUE(listra::test::runFfmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", "-f", "lavfi", "-i", "anullsrc=d=0.5",
                                         "-filter_complex", "[0][1][0]concat=n=3:v=0:a=1", "-ac", "1", lesson}));
    const listra::test::ProgramRun run = cli({"phrases", lesson});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray phrases = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(phrases.size(), 2) << run.out.toStdString();
    EXPECT_NEAR(phrases[0]["start"].toDouble(), 0.0, 0.02);
    EXPECT_NEAR(phrases[0]["end"].toDouble(), 1.0, 0.02);
    EXPECT_NEAR(phrases[1]["start"].toDouble(), 1.5, 0.02);
    EXPECT_NEAR(phrases[1]["end"].toDouble(), 2.5, 0.02);

    EXPECT_EQ(cli({"phrases", dir.filePath("notes.mp3")}).exitCode, 1);
    EXPECT_EQ(cli({"phrases"}).exitCode, 2);
}
