/*
 * Holds the tables of opened and refused formats against two outside references, the demuxer list
 * printed by the installed ffmpeg and Qt's MIME database, and against each other. A name that is
 * unknown, listed twice or on both sides fails.
 */
#include "media/audioformats.h"

#include "tests/support/testsupport.h"

#include <QMimeDatabase>
#include <QSet>

#include <gtest/gtest.h>

using namespace listra::media;

TEST(AudioFormats, TheTableNamesDemuxersOfTheInstalledFfmpegAndTypesTheDesktopKnows)
{
    // "ffmpeg -demuxers" lists " D  name[,other names]  Long name".
    const listra::test::ProgramRun run =
        listra::test::runProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-demuxers")});
    ASSERT_EQ(run.exitCode, 0);
    QSet<QString> installed;
    for (const QByteArray &line : run.out.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // Of several names on a line the first is kept: "mov,mp4,m4a" adds mov, so the table has
        // to use that one.
        if (words.size() >= 2 && words[0].startsWith('D'))
            installed.insert(QString::fromLatin1(words[1].split(',').constFirst()));
    }
    // A listing that could not be parsed fails here once instead of once per format.
    ASSERT_GT(installed.size(), 100);

    QSet<QString> seen;
    for (const ContainerFormat &format : audioFormats) {
        const QString name = QString::fromLatin1(format.demuxer);
        EXPECT_TRUE(installed.contains(name)) << format.demuxer;
        EXPECT_FALSE(seen.contains(name)) << format.demuxer << " is in the table twice";
        seen.insert(name);
    }
    for (const RefusedFormat &format : refusedFormats) {
        EXPECT_FALSE(seen.contains(QString::fromLatin1(format.demuxer))) << format.demuxer << " is both opened and refused";
        // Splitting at the commas compares whole names, so a refused name inside a longer one does
        // not count.
        EXPECT_FALSE(demuxerWhitelist().split(',').contains(format.demuxer)) << format.demuxer;
    }

    const QMimeDatabase types;
    for (const QString &type : audioMimeTypes()) {
        // The IANA name of Opus, which Debian 12's database does not know yet.
        if (type != u"audio/opus") {
            EXPECT_TRUE(types.mimeTypeForName(type).isValid()) << type.toStdString();
        }
    }
    for (const QString &extension : audioFileExtensions())
        EXPECT_EQ(extension, extension.toLower());
}
