#include "model/textnote.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using listra::TextNote;
using listra::TextNotePtr;

struct LineCase {
    const char16_t *line;
    std::optional<double> time; // none: the line is no note
    const char16_t *text = u"";
};

TEST(TextNote, ReadsTheFirstStampAnywhereInTheLine)
{
    const LineCase cases[] = {
        {u" 1:23 hello", 83.0, u"hello"},          // as the writer produces it
        {u"12:34hello", 754.0, u"hello"},
        {u"1:2 x", std::nullopt},                   // seconds need two digits
        {u"1:234 x", 83.0, u"4 x"},
        {u"Intro 1:23 text", 83.0, u"text"},
        {u"1:23   ", 83.0, u""},
        {u"1:23 trailing  ", 83.0, u"trailing  "},   // blanks at the end stay
        {u"1:75 x", 135.0, u"x"},                   // seconds are not limited to 59
        {u" 1:23 a 4:56 b", 83.0, u"a 4:56 b"},      // only the first stamp counts
        {u"1:23\u00a0\u3000x", 83.0, u"x"},          // every kind of blank after the stamp
        {u"no stamp here", std::nullopt},
        {u"", std::nullopt},
        {u"\u0661:\u0662\u0663 x", std::nullopt},     // Arabic-Indic digits
        {u"\u0661:\u0662\u0663 then 1:23 x", std::nullopt}, // the first match decides
        {u"99999999999999999999:00 x", std::nullopt}, // minutes beyond 64 bits
        {u"153722867280912931:00 x", std::nullopt},   // minutes fit, minutes * 60 does not
        {u"153722867280912930:07 x", std::nullopt},   // fits, but cannot be written back
        {u"1000000000:00 far", 6e10, u"far"},
        // Numbers typed by hand that end in something like a stamp are text, not notes.
        {u"-1:00 neg", std::nullopt},
        {u"\u22121:00 neg", std::nullopt},
        {u"+1:00 pos", std::nullopt},
        {u"1e9:00 exp", std::nullopt},
        {u"v2.1:00 x", std::nullopt},
        {u"Take1:00 x", std::nullopt},
        {u"-1:00 neg, then 2:00 x", 120.0, u"x"},
        {u"(1:23) x", 83.0, u") x"},
    };
    for (const LineCase &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const TextNotePtr note = TextNote::fromLine(line);
        ASSERT_EQ(note != nullptr, c.time.has_value()) << line.toStdString();
        if (!note)
            continue;
        EXPECT_EQ(note->time, *c.time) << line.toStdString();
        EXPECT_EQ(note->text, QString::fromUtf16(c.text)) << line.toStdString();
    }
}

TEST(TextNote, TellsWhenWordsBeforeTheStampAreDropped)
{
    bool keptWhole = false;
    ASSERT_TRUE(TextNote::fromLine(QStringLiteral(" 1:23 x"), &keptWhole));
    EXPECT_TRUE(keptWhole);
    ASSERT_TRUE(TextNote::fromLine(QStringLiteral("Intro 1:23 x"), &keptWhole));
    EXPECT_FALSE(keptWhole);
}

} // namespace
