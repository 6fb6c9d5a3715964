// Round trips with Python's plistlib, the independent reference for the format.
#include "model/bplistreader.h"
#include "model/bplistvalue.h"
#include "model/bplistwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace listra::plist;
using V = PlistValue;

// The same canonical text as plisttool.py prints.
QByteArray canon(const PlistValue &value)
{
    // A letter in front tells the scalar kinds apart, so integer 1 gives i1 and true gives t.
    // Arrays and dictionaries call canon() again for their items.
    struct Visitor {
        QByteArray operator()(const V::Null &) const { return "n"; }
        QByteArray operator()(bool v) const { return v ? "t" : "f"; }
        QByteArray operator()(qint64 v) const { return "i" + QByteArray::number(v); }
        QByteArray operator()(double v) const
        {
            // The bits are compared, not a decimal rendering: 1.0 gives r3ff0000000000000, and
            // -0.0 differs from 0.0 in its top bit. Padding to 16 digits keeps the leading zeros
            // that number() leaves out.
            quint64 bits;
            std::memcpy(&bits, &v, sizeof bits);
            return "r" + QByteArray::number(bits, 16).rightJustified(16, '0');
        }
        QByteArray operator()(const V::Date &v) const
        {
            // Whole microseconds, the finest step Python's datetime has: -0.5 s gives d-500000.
            return "d" + QByteArray::number(qint64(std::nearbyint(v.secondsSince2001 * 1e6)));
        }
        QByteArray operator()(const QByteArray &v) const { return "b" + v.toHex(); }
        // Hex keeps commas, colons and braces inside a string from being mistaken for structure.
        QByteArray operator()(const QString &v) const { return "s" + v.toUtf8().toHex(); }
        QByteArray operator()(const V::Uid &v) const { return "u" + QByteArray::number(v.value); }
        QByteArray operator()(const V::Array &items) const
        {
            QByteArray out = "[";
            for (std::size_t i = 0; i < items.size(); ++i)
                out += (i ? "," : "") + canon(items[i]);
            return out + "]";
        }
        QByteArray operator()(const V::Dict &entries) const
        {
            // Entries keep their stored order, so a dictionary that comes back reordered counts as
            // different.
            QByteArray out = "{";
            for (std::size_t i = 0; i < entries.size(); ++i)
                out += (i ? "," : "") + canon(V(entries[i].first)) + ":" + canon(entries[i].second);
            return out + "}";
        }
    };
    return std::visit(Visitor{}, value.variant());
}

// Runs plisttool.py; its standard output without the final newline, or a null array on failure.
QByteArray plisttool(const QStringList &arguments)
{
    QProcess process;
    // Python's error output goes to the test's own, so a failure in the script can be read there.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("python3"),
                  QStringList{listra::test::fixturePath(QStringLiteral("plist/plisttool.py"))} + arguments);
    // Waits at most 60 s. A missing interpreter, a timeout, a crash and a nonzero exit code end
    // alike in an empty result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().trimmed();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BinaryPlistRoundTrip, ReadsWhatPlistlibWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"kinds", "integers", "reals", "dates", "strings", "containers", "large", "session"}) {
        const QString path = dir.filePath(QLatin1StringView(name));
        // One call does both: it writes the file to path and prints the canonical text to compare
        // with.
        const QByteArray expected = plisttool({QStringLiteral("write"), QLatin1StringView(name), path});
        ASSERT_FALSE(expected.isEmpty()) << name;
        auto reader = BinaryPlistReader::parse(readFile(path));
        ASSERT_TRUE(reader.ok()) << name << ": " << reader.errorMessage().toStdString();
        const auto value = toValue(*reader);
        ASSERT_TRUE(value.ok()) << name << ": " << value.errorMessage().toStdString();
        EXPECT_EQ(canon(*value).toStdString(), expected.toStdString()) << name;
    }
}

TEST(BinaryPlistRoundTrip, IntegerBeyondQint64IsNotInvented)
{
    // plistlib writes 2^63 as a 16-byte integer; it does not fit our signed 64-bit range.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    ASSERT_FALSE(plisttool({QStringLiteral("write"), QStringLiteral("bigint"), path}).isEmpty());
    auto reader = BinaryPlistReader::parse(readFile(path));
    ASSERT_TRUE(reader.ok());
    const Ref item = reader->array(reader->root())->at(0);
    // 2^63 is one more than the largest qint64. The object is still an integer by kind, but its
    // value is withheld, and converting the whole tree fails instead of leaving a gap.
    EXPECT_EQ(reader->kind(item), Kind::Integer);
    EXPECT_FALSE(reader->integer(item).has_value());
    EXPECT_FALSE(toValue(*reader).ok());
}

PlistValue sampleTree()
{
    const double inf = std::numeric_limits<double>::infinity();
    V::Array integers;
    // Both sides of the steps where one, two and four unsigned bytes are no longer enough, and
    // both ends of the signed range.
    for (qint64 v : {qint64(0), qint64(1), qint64(255), qint64(256), qint64(65535), qint64(65536),
                     4294967295LL, 4294967296LL, std::numeric_limits<qint64>::max(), qint64(-1),
                     qint64(-256), std::numeric_limits<qint64>::min()})
        integers.emplace_back(v);
    V::Array reals;
    // -0.0 tests that the sign of zero survives; -1e-310 is too small for a normal double and is
    // held as a subnormal one.
    for (double v : {0.0, -0.0, 0.1, -1e-310, 1e308, inf, -inf})
        reals.emplace_back(v);
    V::Array dates;
    // Year 1, 1900, fractional negative, 2100, year 9999: far outside what 32-bit seconds hold.
    for (double v : {-63113904000.0, -3187296000.0, -0.5, -992490139.75, 3124137600.0, 252423993599.0})
        dates.emplace_back(V::Date{v});
    V::Array strings;
    // Sixteen characters no longer fit the marker's low four bits, so the length goes into an
    // integer of its own; the 400 below need two bytes for it. The last string fits Latin-1 but
    // not ASCII.
    for (const char16_t *v : {u"", u"ascii", u"sixteen chars!!!", u"Grüße", u"日本語", u"note 🎵", u"\u00ff"})
        strings.emplace_back(QString::fromUtf16(v));
    strings.emplace_back(QString(400, QLatin1Char('y')));
    V::Dict ordered;
    // The keys are unsorted, and two differ just in case, so sorting or folding them would show.
    // The value is the length of the key.
    for (const char *key : {"zeta", "alpha", "mid", "_url", "Alpha"})
        ordered.emplace_back(QString::fromLatin1(key), V(qint64(std::strlen(key))));
    V::Dict root;
    root.emplace_back(QStringLiteral("integers"), V(std::move(integers)));
    root.emplace_back(QStringLiteral("reals"), V(std::move(reals)));
    root.emplace_back(QStringLiteral("dates"), V(std::move(dates)));
    root.emplace_back(QStringLiteral("strings"), V(std::move(strings)));
    root.emplace_back(QStringLiteral("ordered"), V(std::move(ordered)));
    root.emplace_back(QStringLiteral("flags"), V(V::Array{V(true), V(false), V(true)}));
    // The length is given because the first byte is zero and would end the text at once.
    root.emplace_back(QStringLiteral("data"), V(QByteArray("\x00\x01\x02\xff", 4)));
    root.emplace_back(QStringLiteral("big data"), V(QByteArray(70000, 'q'))); // 3-byte offsets
    root.emplace_back(QStringLiteral("empty"), V(V::Array{V(V::Array{}), V(V::Dict{}), V(QByteArray())}));
    root.emplace_back(QStringLiteral("uid"), V(V::Uid{300}));
    V::Array many; // more than 256 objects: 2-byte refs
    for (int i = 0; i < 600; ++i)
        many.emplace_back(V(V::Dict{{QStringLiteral("start"), V(double(i))}, {QStringLiteral("end"), V(i + 0.5)}}));
    root.emplace_back(QStringLiteral("many"), V(std::move(many)));
    return V(std::move(root));
}

TEST(BinaryPlistRoundTrip, PlistlibReadsWhatWeWrite)
{
    const PlistValue tree = sampleTree();
    const QByteArray bytes = toBinaryPlist(tree);
    ASSERT_FALSE(bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The bytes must be flushed to disk before Python, a separate process, reads them.
    file.close();
    // Python decodes our bytes and prints its text, which must match canon() of the tree as it was
    // before writing.
    EXPECT_EQ(plisttool({QStringLiteral("canon"), path}).toStdString(), canon(tree).toStdString());

    // And back through our own reader, exactly.
    auto reader = BinaryPlistReader::parse(bytes);
    ASSERT_TRUE(reader.ok()) << reader.errorMessage().toStdString();
    const auto back = toValue(*reader);
    ASSERT_TRUE(back.ok()) << back.errorMessage().toStdString();
    EXPECT_EQ(canon(*back).toStdString(), canon(tree).toStdString());
}

} // namespace
