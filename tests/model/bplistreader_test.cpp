/*
 * Checks the binary property list reader on bytes built by hand, damaged on purpose, made with the
 * writer or read from a fixture. Decoding has two steps: parse() takes the bytes and gives a
 * reader, whose accessors look up single objects by ref, and toValue() walks the tree below the
 * top object. Cycles, deep nesting and masses of repeated references pass the first step and are
 * refused in the second. The rejection tables run both steps through decodeError() and accept a
 * refusal from either.
 */
#include "model/bplistreader.h"
#include "model/bplistvalue.h"
#include "model/bplistwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace listra::plist;

// A file from raw object bodies (hex), 1-byte refs; offsets are computed unless given.
QByteArray assemble(const std::vector<QByteArray> &objectsHex, std::vector<quint64> offsets = {}, int offsetSize = 1,
                    quint64 top = 0)
{
    QByteArray file = "bplist00";
    // Taken before the loop, because the loop itself fills offsets. The first object gets offset
    // 8, just after the header.
    const bool computeOffsets = offsets.empty();
    for (const QByteArray &hex : objectsHex) {
        if (computeOffsets)
            offsets.push_back(quint64(file.size()));
        file += QByteArray::fromHex(hex);
    }
    const quint64 tableOffset = quint64(file.size());
    // Big-endian, offsetSize bytes for each entry: offset 8 in two bytes is 00 08. With one byte
    // an offset must stay below 256.
    for (quint64 offset : offsets)
        for (int i = offsetSize - 1; i >= 0; --i)
            file += char(offset >> (8 * i));
    // The trailer is the last 32 bytes: offset size at 6, ref size at 7, then three big-endian
    // 8-byte numbers, the object count at 8, the top object at 16 and the table's offset at 24.
    // For three objects, bytes 8 to 14 stay 0 and byte 15 is 3.
    QByteArray trailer(32, '\0');
    trailer[6] = char(offsetSize);
    trailer[7] = 1;
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = char(quint64(objectsHex.size()) >> (56 - 8 * i));
        trailer[16 + i] = char(top >> (56 - 8 * i));
        trailer[24 + i] = char(tableOffset >> (56 - 8 * i));
    }
    return file + trailer;
}

// Here at counts from the start of the trailer, so 8 with a width of 8 overwrites the object
// count. The file is passed by value, so the caller's copy stays whole for the next case.
QByteArray withTrailerField(QByteArray file, int at, int width, quint64 value)
{
    const qsizetype base = file.size() - 32 + at;
    for (int i = 0; i < width; ++i)
        file[base + i] = char(value >> (8 * (width - 1 - i)));
    return file;
}

// A small file with every kind, written by plistlib.
QByteArray kindsFixture()
{
    QFile file(listra::test::fixturePath(QStringLiteral("plist/kinds.plist")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses and walks the whole tree; the error text of whichever step failed, or empty.
QString decodeError(const QByteArray &bytes)
{
    auto reader = BinaryPlistReader::parse(bytes);
    if (!reader)
        return reader.errorMessage();
    const auto value = toValue(*reader);
    return value ? QString() : value.errorMessage();
}

TEST(BinaryPlistReader, AccessorsAnswerOnlyForTheirOwnKind)
{
    auto reader = BinaryPlistReader::parse(kindsFixture());
    ASSERT_TRUE(reader.ok()) << reader.errorMessage().toStdString();
    const auto root = reader->dict(reader->root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->size(), 10u);
    // plistlib keeps the insertion order: "zebra" first.
    EXPECT_TRUE(reader->stringEquals(root->key(0), QLatin1StringView("zebra")));
    EXPECT_FALSE(root->find(QLatin1StringView("missing")).has_value());
    EXPECT_FALSE(root->find(QLatin1StringView("zebr")).has_value());

    const Ref integer = *root->find(QLatin1StringView("int"));
    EXPECT_EQ(reader->kind(integer), Kind::Integer);
    EXPECT_EQ(reader->integer(integer), 42);
    // Asking for the wrong kind gives an empty answer and, as the last check of this test shows,
    // does not put the reader into its failed state.
    EXPECT_FALSE(reader->real(integer) || reader->string(integer) || reader->array(integer) || reader->dict(integer)
                 || reader->boolean(integer) || reader->date(integer) || reader->data(integer));
    EXPECT_EQ(reader->boolean(*root->find(QLatin1StringView("zebra"))), true);
    EXPECT_EQ(reader->date(*root->find(QLatin1StringView("date"))), 736672089.0);
    EXPECT_EQ(reader->data(*root->find(QLatin1StringView("data"))), QByteArray::fromHex("0001feff"));
    EXPECT_EQ(reader->uid(*root->find(QLatin1StringView("uid"))), 7u);
    EXPECT_EQ(reader->asciiString(*root->find(QLatin1StringView("string"))), QLatin1StringView("hello"));

    const auto array = reader->array(*root->find(QLatin1StringView("array")));
    ASSERT_TRUE(array && array->size() == 3);
    EXPECT_EQ(array->at(3), invalidRef);
    EXPECT_EQ(reader->kind(array->at(3)), Kind::Invalid);
    EXPECT_EQ(reader->kind(invalidRef), Kind::Invalid);
    EXPECT_FALSE(reader->failed());
}

TEST(BinaryPlistReader, ComparesUtf16StringsWithoutDecodingThem)
{
    BinaryPlistWriter writer;
    const Ref text = writer.addString(QString::fromUtf16(u"Grüße"));
    const Ref emoji = writer.addString(QString::fromUtf16(u"a\U0001F3B5"));
    const Ref items[] = {text, emoji};
    // The refs the writer handed out also hold for the parsed file, which is why text and emoji
    // can be passed to the reader below.
    auto reader = BinaryPlistReader::parse(writer.finish(writer.addArray(items)));
    ASSERT_TRUE(reader.ok());
    // The literal is split because "e" is a hex digit and would be taken into the escape before
    // it.
    EXPECT_TRUE(reader->stringEquals(text, QLatin1StringView("Gr\xfc\xdf" "e")));
    EXPECT_FALSE(reader->stringEquals(text, QLatin1StringView("Gr\xfc\xdf" "E")));
    // The note is a surrogate pair, two units beyond Latin-1, and must not be taken for a "?".
    EXPECT_FALSE(reader->stringEquals(emoji, QLatin1StringView("a?")));
    EXPECT_FALSE(reader->asciiString(text).has_value());
    EXPECT_EQ(reader->string(emoji), QString::fromUtf16(u"a\U0001F3B5"));
}

// In the hex, a2 opens an array of two refs, d2 a dictionary with its two key refs before its two
// value refs, 52 a two-letter ASCII string and 10 a one-byte integer. So d205070608 pairs key 5
// with value 6 and key 7 with value 8.
TEST(BinaryPlistReader, FindsKeysWhetherSharedDuplicatedOrRenamed)
{
    // 0: [1, 4]; 1: {2 "ab": 3 1}; 4: {5 "ab" (a second copy): 6 2, 7 "ac": 8 3}
    const QByteArray file = assemble({"a20104", "d10203", "526162", "1001", "d205070608", "526162", "1002", "526163",
                                      "1003"});
    auto reader = BinaryPlistReader::parse(file);
    ASSERT_TRUE(reader.ok()) << reader.errorMessage().toStdString();
    const auto root = reader->array(reader->root());
    ASSERT_TRUE(root);
    const auto first = reader->dict(root->at(0));
    const auto second = reader->dict(root->at(1));
    ASSERT_TRUE(first && second);
    // A changeable buffer, so that the same address can hold another text later. The lookups go
    // back and forth between the dictionaries, so an answer kept for one must not serve the other.
    char name[] = "ab";
    const QLatin1StringView view(name, 2);
    EXPECT_EQ(reader->integer(*first->find(view)), 1);
    EXPECT_EQ(reader->integer(*second->find(view)), 2); // a different string object with the same text
    EXPECT_EQ(reader->integer(*first->find(view)), 1);
    name[1] = 'c'; // same address, new text: what was remembered for "ab" must not answer
    EXPECT_FALSE(first->find(view).has_value());
    EXPECT_EQ(reader->integer(*second->find(view)), 3);
}

TEST(BinaryPlistReader, AKeyStoredTwiceCountsWithItsLastValue)
{
    // 0: [1, 2, 3]; 4 "ab", 5 "ac", 6 "ab" (a second object), 7: 1, 8: 3, 9: 2.
    // 1: {ab: 1, ac: 3, ab': 2}; 2: {ab': 2, ab: 1}; 3: {ab: 1, ab: 3} (one key object twice).
    const QByteArray file = assemble({"a3010203", "d3040506070809", "d206040907", "d204040708", "526162", "526163",
                                      "526162", "1001", "1003", "1002"});
    auto reader = BinaryPlistReader::parse(file);
    ASSERT_TRUE(reader.ok()) << reader.errorMessage().toStdString();
    const auto root = reader->array(reader->root());
    ASSERT_TRUE(root);
    const QLatin1StringView ab("ab");
    // The first dictionary ends its "ab" entries with 2 and the second with 1, so neither the
    // larger value nor the lower object number decides, but the position.
    const std::pair<Ref, qint64> cases[] = {{root->at(0), 2}, {root->at(1), 1}, {root->at(2), 3}};
    for (const auto &[dict, expected] : cases) {
        const auto d = reader->dict(dict);
        ASSERT_TRUE(d);
        EXPECT_EQ(reader->integer(*d->find(ab)), expected) << "dictionary " << dict;
        EXPECT_EQ(d->value(*d->indexOf(ab)), *d->find(ab));
    }
}

TEST(BinaryPlistReader, RejectsEveryTruncationOfAValidFile)
{
    const QByteArray file = kindsFixture();
    // An empty fixture would leave the loop below with nothing to test. Decoding the whole file
    // first shows that a later error comes from the cut.
    ASSERT_GT(file.size(), 100);
    ASSERT_TRUE(decodeError(file).isEmpty());
    for (qsizetype length = 0; length < file.size(); ++length)
        EXPECT_FALSE(decodeError(file.left(length)).isEmpty()) << "truncated to " << length;
}

TEST(BinaryPlistReader, RejectsBadHeadersAndTrailers)
{
    // Objects "a", "b" and [0, 1], with the array on top. They end at 15, the table takes three
    // bytes and the trailer starts at 18, so the file has 50 bytes.
    const QByteArray good = assemble({"5161", "5162", "a20001"}, {}, 1, 2);
    ASSERT_TRUE(decodeError(good).isEmpty()) << decodeError(good).toStdString();
    const qsizetype size = good.size();
    QByteArray badMagic = good;
    badMagic[7] = '1';
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Worked on those 50 bytes: a count of 4 needs a table entry that lies in the trailer, top
    // object 3 is one past the last, and size - 30 = 20 is inside the trailer. ~0 - 2 plus the
    // three table bytes comes to 0 in 64 bits, so a plain sum would look like a small, valid end.
    const Case cases[] = {
        {"bad magic", badMagic},
        {"xml", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>").leftJustified(64, ' ')},
        {"offset size 0", withTrailerField(good, 6, 1, 0)},
        {"offset size 9", withTrailerField(good, 6, 1, 9)},
        {"ref size 0", withTrailerField(good, 7, 1, 0)},
        {"ref size 9", withTrailerField(good, 7, 1, 9)},
        {"no objects", withTrailerField(good, 8, 8, 0)},
        {"object count past the table", withTrailerField(good, 8, 8, 4)},
        {"object count huge", withTrailerField(good, 8, 8, quint64(1) << 62)},
        {"object count wraps the table size", withTrailerField(good, 8, 8, (quint64(1) << 63) + 3)},
        {"top object out of range", withTrailerField(good, 16, 8, 3)},
        {"top object huge", withTrailerField(good, 16, 8, ~quint64(0))},
        {"table offset in the header", withTrailerField(good, 24, 8, 2)},
        {"table offset in the trailer", withTrailerField(good, 24, 8, quint64(size - 30))},
        {"table offset past the end", withTrailerField(good, 24, 8, quint64(size + 100))},
        {"table offset wraps", withTrailerField(good, 24, 8, ~quint64(0) - 2)},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decodeError(c.bytes).isEmpty()) << c.what;
}

TEST(BinaryPlistReader, RejectsMalformedObjectsWithoutReadingPastThem)
{
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Some bytes that an object lacks do exist in the file, since the table and the trailer
    // follow: "1301" promises 2^3 = 8 bytes and has one before the table. So objects have to end
    // where the table begins. In the row beyond 32 bits the ref is 2^32, which cut to 32 bits
    // would be 0, an object that exists.
    const Case cases[] = {
        {"offset into the header", assemble({"09"}, {3})},
        {"offset onto the offset table", assemble({"09"}, {9})},
        {"offset past the file", assemble({"09"}, {200})},
        {"unknown null-family marker", assemble({"01"})},
        {"integer cut short", assemble({"1301"})},
        {"integer of 32 bytes", assemble({"15" + QByteArray(64, '0')})},
        {"real of 2 bytes", assemble({"210000"})},
        {"date of 4 bytes", assemble({"3200000000"})},
        {"string longer than the file", assemble({"5561"})},
        {"UTF-16 string cut in the middle of a unit", assemble({"6100"})},
        {"length that is not an integer", assemble({"5f2003616263"})},
        {"length of 16 bytes", assemble({"5f14" + QByteArray(32, '0')})},
        {"length of 2^62", assemble({"5f134000000000000000"})},
        {"negative 8-byte length", assemble({"5f13ffffffffffffff01"})},
        {"length marker at the very end", assemble({"4f"})},
        {"array ref out of range", assemble({"a10a"})},
        {"array ref beyond 32 bits", withTrailerField(assemble({"a1" "0000000100000000"}), 7, 1, 8)},
        {"dictionary key that is a number", assemble({"d10101", "1001"})},
        {"dictionary value out of range", assemble({"d10107", "516b"})},
        {"unused marker", assemble({"e0"})},
        {"a set", assemble({"c0"})},
        {"UTF-8 string form", assemble({"7161"})},
        {"UID of 16 bytes", assemble({"8f" + QByteArray(32, '1')})},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decodeError(c.bytes).isEmpty()) << c.what;
}

TEST(BinaryPlistReader, RejectsCyclesButNotSharedSubtrees)
{
    const QByteArray selfArray = assemble({"a100"});
    const QByteArray throughDict = assemble({"d10102", "516b", "a20003", "1005"}); // {k: [root, 5]}
    const QByteArray deep = assemble({"a101", "a102", "a103", "a100"});
    for (const QByteArray &bytes : {selfArray, throughDict, deep}) {
        auto reader = BinaryPlistReader::parse(bytes);
        ASSERT_TRUE(reader.ok());
        const auto value = toValue(*reader);
        ASSERT_FALSE(value.ok());
        EXPECT_EQ(value.errorMessage(), QStringLiteral("The binary property list contains itself."));
    }
    // The same array twice under one parent is a DAG, not a cycle.
    EXPECT_TRUE(decodeError(assemble({"a20101", "a0"})).isEmpty());
}

TEST(BinaryPlistReader, DeepNestingIsAnErrorNotAStackOverflow)
{
    BinaryPlistWriter writer;
    Ref inner = writer.addArray({});
    for (int i = 0; i < 100000; ++i) {
        const Ref items[] = {inner};
        inner = writer.addArray(items);
    }
    const QByteArray deep = writer.finish(inner);
    auto reader = BinaryPlistReader::parse(deep);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(toValue(*reader).errorMessage(),
              QStringLiteral("The binary property list is nested more than 256 levels deep."));

    // Just inside the limit still decodes.
    Ref shallow = writer.addArray({});
    // 255 wrappers around the innermost array make 256 levels, the deepest that is allowed.
    for (int i = 0; i < 255; ++i) {
        const Ref items[] = {shallow};
        shallow = writer.addArray(items);
    }
    EXPECT_TRUE(decodeError(writer.finish(shallow)).isEmpty());
}

TEST(BinaryPlistReader, SharedReferenceBombsRunOutOfBudget)
{
    // Forty levels of eight references to the level below: 8^40 leaves in a few hundred bytes.
    BinaryPlistWriter writer;
    // A level costs one marker and eight refs, and 40 levels stay far below the depth limit of
    // 256. Neither size nor depth gives the file away, so the walk has to count what it expands.
    Ref level = writer.addArray({});
    for (int i = 0; i < 40; ++i) {
        const Ref items[] = {level, level, level, level, level, level, level, level};
        level = writer.addArray(items);
    }
    const QByteArray containers = writer.finish(level);
    EXPECT_LT(containers.size(), 500);

    // One 64 KB string referenced 30,000 times.
    const Ref big = writer.addString(QString(65536, QLatin1Char('s')));
    // 30000 times 65536 characters is 1966080000, nearly two billion, from one string object.
    const std::vector<Ref> refs(30000, big);
    const QByteArray strings = writer.finish(writer.addArray(refs));

    for (const QByteArray &bomb : {containers, strings}) {
        auto reader = BinaryPlistReader::parse(bomb);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(toValue(*reader).errorMessage(),
                  QStringLiteral("The binary property list expands to far more than its own size."));
        EXPECT_TRUE(reader->failed());
        // The reader stays failed.
        EXPECT_FALSE(reader->array(reader->root()).has_value());
    }
}

} // namespace
