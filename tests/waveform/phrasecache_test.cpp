#include "waveform/phrasecache.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;

// The waveform's reading finds a file's phrases in the same decode; the cache waits for it instead
// of decoding the file a second time, and decodes it itself only when that reading failed.
TEST(PhraseCache, ARequestWaitsForTheReadingThatWasAnnounced)
{
    QTemporaryDir dir;
    // Not a file: a search of the cache's own fails at once, so any search would show.
    const QString offered = dir.filePath(QStringLiteral("offered.mp3"));
    const QString failed = dir.filePath(QStringLiteral("failed.mp3"));
    PhraseCache cache;
    QStringList found;
    QStringList searchFailed;
    QObject::connect(&cache, &PhraseCache::phrasesFound, [&](const QString &path) { found << path; });
    QObject::connect(&cache, &PhraseCache::phrasesFailed, [&](const QString &path, const QString &) { searchFailed << path; });

    cache.expect(offered);
    cache.request(offered, ReadingMode::Sequential);
    cache.expect(failed);
    EXPECT_FALSE(test::waitUntil([&] { return !searchFailed.isEmpty(); }, 300));
    EXPECT_EQ(cache.phrases(offered), nullptr);

    const PhraseList phrases{{0.5, 1.5}, {2.0, 3.25}};
    cache.offer(offered, phrases);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front(), offered);
    ASSERT_NE(cache.phrases(offered), nullptr);
    EXPECT_EQ(*cache.phrases(offered), phrases);

    // Nobody asked for these yet: the failure is kept quiet until someone does.
    cache.offer(failed, Error{QStringLiteral("unreadable")});
    EXPECT_FALSE(test::waitUntil([&] { return !searchFailed.isEmpty(); }, 300));
    cache.expect(failed);
    cache.request(failed, ReadingMode::Sequential);
    cache.offer(failed, Error{QStringLiteral("unreadable")});
    ASSERT_TRUE(test::waitUntil([&] { return !searchFailed.isEmpty(); }));
    EXPECT_EQ(searchFailed, QStringList{failed});
}
