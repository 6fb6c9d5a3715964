/*
 * Pins down the exact bytes that BinaryPlistWriter produces and how it behaves between files.
 * Objects are added first, each add call returning a Ref for use in later containers, and finish()
 * then turns them into a file and resets the writer. The encoding tests use this to write many
 * one-object files with a single writer and cut out the object with soleObject(). The others check
 * sharing, trailer sizes and bad refs, partly by reading the result back with BinaryPlistReader.
 */
#include "model/bplistreader.h"
#include "model/bplistwriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace listra::plist;

// The bytes of the only object of a one-object file: between the header and the offset table.
QByteArray soleObject(const QByteArray &file)
{
    // Takes off the 8-byte header, the 32-byte trailer and one table byte. It holds only for a
    // single object, whose offset 8 fits one byte: a 42-byte file leaves 1 byte.
    return file.mid(8, file.size() - 8 - 32 - 1);
}

TEST(BinaryPlistWriter, IntegersTakeTheSmallestWidthAndNegativesEight)
{
    struct Case {
        qint64 value;
        const char *hex;
    };
    // The marker's low digit n stands for 2^n bytes, so 256 is 11 followed by 0100. The narrow
    // widths are unsigned: a one-byte ff reads as 255, which is why -1 needs all eight bytes.
    const Case cases[] = {
        {0, "1000"},
        {255, "10ff"},
        {256, "110100"},
        {65535, "11ffff"},
        {65536, "1200010000"},
        {4294967295LL, "12ffffffff"},
        {4294967296LL, "130000000100000000"},
        {-1, "13ffffffffffffffff"},
        {std::numeric_limits<qint64>::min(), "138000000000000000"},
    };
    BinaryPlistWriter writer;
    for (const Case &c : cases) {
        const QByteArray file = writer.finish(writer.addInteger(c.value));
        EXPECT_EQ(soleObject(file).toHex().toStdString(), c.hex) << c.value;
    }
}

TEST(BinaryPlistWriter, StringsUseAsciiOnlyWhenEveryCharIsBelow128)
{
    struct Case {
        QString text;
        const char *hex;
    };
    // The count is in characters or UTF-16 units, not bytes: one accented letter is 61 with two
    // bytes, and the emoji is 62 with its surrogate pair. A single character above 127 widens the
    // whole string, as in 0061 00ff. Fifteen characters need the marker 5f and the length as an
    // integer, 10 0f.
    const Case cases[] = {
        {QStringLiteral("abc"), "53616263"},
        {QString(), "50"},
        {QString::fromUtf16(u"\u00e9"), "6100e9"},
        {QString::fromUtf16(u"a\u00ff"), "62006100ff"},
        {QString::fromUtf16(u"\U0001F3B5"), "62d83cdfb5"},
        {QStringLiteral("fifteen chars!!"), "5f100f6669667465656e2063686172732121"},
    };
    BinaryPlistWriter writer;
    for (const Case &c : cases) {
        EXPECT_EQ(soleObject(writer.finish(writer.addString(QStringView(c.text)))).toHex().toStdString(), c.hex)
            << c.text.toStdString();
        // The Latin-1 overload must produce the same bytes where it can express the text.
        if (c.text == QString::fromLatin1(c.text.toLatin1())) {
            // The emoji does not survive the trip through Latin-1, so it is left out here. The
            // view only points at the bytes, so they are held in a named array.
            const QByteArray latin1 = c.text.toLatin1();
            EXPECT_EQ(soleObject(writer.finish(writer.addString(QLatin1StringView(latin1)))).toHex().toStdString(), c.hex)
                << c.text.toStdString();
        }
    }
}

TEST(BinaryPlistWriter, SharesEqualStringsAndBooleansAndUsesMinimalTrailerSizes)
{
    BinaryPlistWriter writer;
    std::vector<Ref> ranges;
    for (int i = 0; i < 100; ++i) {
        const Ref start = writer.addString(QLatin1StringView("start"));
        // All 200 reals are different, so they count in full in the total below.
        const Ref startValue = writer.addReal(i);
        const Ref end = writer.addString(u"end");
        const Ref endValue = writer.addReal(i + 0.5);
        const Ref done = writer.addBool(i % 2 == 0);
        const std::pair<Ref, Ref> entries[] = {{start, startValue}, {end, endValue}, {writer.addString(u"done"), done}};
        ranges.push_back(writer.addDict(entries));
    }
    // Both overloads lead to the same object, and asking again adds none, as the count below
    // confirms.
    EXPECT_EQ(writer.addString(u"start"), writer.addString(QLatin1StringView("start")));
    const Ref root = writer.addArray(ranges);
    // 3 keys + 2 booleans + 200 reals + 100 dictionaries + the array.
    EXPECT_EQ(writer.objectCount(), 306);
    const QByteArray file = writer.finish(root);
    // Read as unsigned bytes, so that sizes compare as plain numbers.
    const auto *trailer = reinterpret_cast<const uchar *>(file.constData()) + file.size() - 32;
    EXPECT_EQ(trailer[6], 2); // offsets reach past 255
    EXPECT_EQ(trailer[7], 2); // 306 objects

    auto reader = BinaryPlistReader::parse(file);
    ASSERT_TRUE(reader.ok());
    const auto items = reader->array(reader->root());
    ASSERT_TRUE(items && items->size() == 100);
    const auto last = reader->dict(items->at(99));
    ASSERT_TRUE(last);
    // Key order is the order given.
    EXPECT_TRUE(reader->stringEquals(last->key(0), QLatin1StringView("start")));
    EXPECT_TRUE(reader->stringEquals(last->key(2), QLatin1StringView("done")));
    EXPECT_EQ(reader->real(*last->find(QLatin1StringView("end"))), 99.5);
    // An empty optional does not equal false, so this also shows that the value is present.
    EXPECT_EQ(reader->boolean(*last->find(QLatin1StringView("done"))), false);

    BinaryPlistWriter small;
    const QByteArray tiny = small.finish(small.addBool(true));
    // Header, the object 09 at offset 8, a table holding 08, then the trailer: six zero bytes,
    // both widths 1, one object, top object 0 and the table at 9.
    EXPECT_EQ(tiny.toHex().toStdString(),
              "62706c6973743030" "09" "08" "000000000000" "0101" "0000000000000001" "0000000000000000"
              "0000000000000009");
}

TEST(BinaryPlistWriter, RefusesRefsItDidNotHandOutAndStartsAfreshAfterFinish)
{
    BinaryPlistWriter writer;
    const Ref one = writer.addInteger(1);
    // Only ref 0 has been handed out so far, so 5 points at nothing.
    const Ref forward[] = {one, 5};
    writer.addArray(forward);
    // The bad ref spoils the whole file, even though the root asked for is itself valid.
    EXPECT_TRUE(writer.finish(0).isEmpty());
    EXPECT_TRUE(writer.finish(0).isEmpty()); // nothing added: root out of range

    const Ref again = writer.addString(u"x");
    EXPECT_EQ(again, 0u); // the string table was reset with the objects
    const Ref items[] = {again, writer.addString(u"x")};
    const QByteArray file = writer.finish(writer.addArray(items));
    auto reader = BinaryPlistReader::parse(file);
    ASSERT_TRUE(reader.ok());
    // Both items are the same shared string, so the file holds that string and the array. The
    // earlier failure leaves no trace.
    EXPECT_EQ(reader->objectCount(), 2u);
}

} // namespace
