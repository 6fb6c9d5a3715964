/*
 * Compares a direct walk over the frames of an MP3 file with the packets that ffprobe reports for
 * it. Each case encodes 20 s of noise, asks ffprobe for the time base and the packets, and starts
 * the walk at the first packet. The walk is run in full, then thinned out with the packet list as
 * a check, then with a falsified list that it must reject. The last part puts foreign bytes into
 * one of the files made earlier, so it depends on the cases having run.
 */
#include "media/mp3framewalk.h"

#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;
using namespace listra::media;

namespace {

// What ffprobe said about one file. The fields stay zero or empty when its output cannot be read.
struct Probed {
    int timeBaseNumerator = 0;
    int timeBaseDenominator = 0;
    std::vector<Mp3Frame> packets;
};

// Returns what ffprobe printed for the first audio stream, waiting at most 60 s. A failed start
// gives empty output and no error of its own, so callers judge by the content.
QByteArray ffprobe(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                         QStringLiteral("-select_streams"), QStringLiteral("a:0")}
                                                 + arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// The packets of the file's audio track as FFmpeg's demuxer gives them.
Probed probe(const QString &file)
{
    Probed probed;
    // The time base comes as a fraction such as 1/1000, the length in seconds of one timestamp
    // unit.
    const QList<QByteArray> base = ffprobe({QStringLiteral("-show_entries"), QStringLiteral("stream=time_base"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
                                       .trimmed()
                                       .split('/');
    if (base.size() == 2) {
        probed.timeBaseNumerator = base[0].toInt();
        probed.timeBaseDenominator = base[1].toInt();
    }
    const QByteArray packets = ffprobe({QStringLiteral("-show_entries"), QStringLiteral("packet=dts,pos"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    for (const QByteArray &line : packets.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        bool dtsOk = false;
        bool posOk = false;
        // value() gives an empty array for a field that is absent, so the blank piece after the
        // last line break, like a value printed as N/A, fails to convert and is skipped.
        const qint64 dts = fields.value(0).toLongLong(&dtsOk);
        const qint64 pos = fields.value(1).toLongLong(&posOk);
        if (dtsOk && posOk)
            probed.packets.push_back({pos, dts});
    }
    return probed;
}

} // namespace

// The walk finds every packet the demuxer finds, at the same byte and with the same timestamp,
// and leaves to the demuxer what is not a plain stream of frames.
TEST(Mp3FrameWalk, FindsThePacketsTheDemuxerFinds)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QStringList options;
    };
    const Case cases[] = {
        {"cbr.mp3", {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
        {"vbr.mp3", {QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-q:a"), QStringLiteral("7")}},
        // The rate speech synthesis writes (MPEG-2), a title in front and a tag at the end.
        {"tagged.mp3", {QStringLiteral("-ar"), QStringLiteral("22050"), QStringLiteral("-ac"), QStringLiteral("1"),
                        QStringLiteral("-b:a"), QStringLiteral("32k"), QStringLiteral("-metadata"),
                        QStringLiteral("title=Lección"), QStringLiteral("-write_id3v1"), QStringLiteral("1")}},
    };
    const std::atomic<bool> cancel{false};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(test::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("anoisesrc=d=20:c=pink:r=44100:a=0.3:seed=5")}
                                    + c.options + QStringList{file}));
        const Probed probed = probe(file);
        ASSERT_GT(probed.packets.size(), 100u);
        // A spacing of 0 and an empty check list ask for every frame, so the result can be
        // compared with the packets one by one.
        const auto walked = walkMp3Frames(file, probed.packets.front(), probed.timeBaseNumerator,
                                          probed.timeBaseDenominator, 0, {}, cancel);
        ASSERT_TRUE(walked.has_value());
        ASSERT_EQ(walked->size(), probed.packets.size());
        for (std::size_t i = 0; i < walked->size(); ++i) {
            ASSERT_EQ((*walked)[i].position, probed.packets[i].position) << i;
            ASSERT_EQ((*walked)[i].timestamp, probed.packets[i].timestamp) << i;
        }
        // Kept a second apart, checked against every packet all the same.
        const std::int64_t second = probed.timeBaseDenominator / probed.timeBaseNumerator;
        // The spacing is in timestamp units: with a time base of 1/1000 it would be 1000. Twenty
        // seconds of noise then leave about 20 entries.
        const auto sparse = walkMp3Frames(file, probed.packets.front(), probed.timeBaseNumerator,
                                          probed.timeBaseDenominator, second, probed.packets, cancel);
        ASSERT_TRUE(sparse.has_value());
        EXPECT_NEAR(double(sparse->size()), 20.0, 1.0);
        std::vector<Mp3Frame> wrong = probed.packets;
        // At about 26 ms a frame, packet 70 lies near 1.8 s, off the one-second spacing. Moving it
        // by one byte therefore shows that frames which are not kept are checked too.
        wrong[70].position += 1;
        EXPECT_FALSE(walkMp3Frames(file, probed.packets.front(), probed.timeBaseNumerator, probed.timeBaseDenominator,
                                   second, wrong, cancel)
                         .has_value());
    }

    // Bytes that are no frame between two frames: the demuxer resyncs, the walk gives up.
    const QString cbr = dir.filePath(QStringLiteral("cbr.mp3"));
    const Probed probed = probe(cbr);
    QFile file(cbr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // Bytes of 0x55 cannot begin a frame, as a frame header starts with eleven set bits. The
    // packets before the fiftieth stay where they were, so the first one is still a valid start
    // for the walk.
    bytes.insert(probed.packets[50].position, QByteArray(37, '\x55'));
    const QString junk = dir.filePath(QStringLiteral("junk.mp3"));
    QFile out(junk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing writes out the buffered bytes before the walk opens the file by its path.
    out.close();
    EXPECT_FALSE(walkMp3Frames(junk, probed.packets.front(), probed.timeBaseNumerator, probed.timeBaseDenominator, 0,
                               {}, cancel)
                     .has_value());
}
