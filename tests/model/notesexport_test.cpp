/*
 * Compares the complete text that exportedNotes produces in each format with a literal. One list
 * of awkward notes, unordered and partly empty or with special characters, goes through all four
 * formats. A second test covers what depends on the number of recordings, and recordings without
 * notes.
 */
#include "model/notesexport.h"

#include <gtest/gtest.h>

#include <ostream>

// Must be in the global namespace like QString itself, since GoogleTest finds it by
// argument-dependent lookup.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using listra::exportedNotes;
using listra::NotedRecording;
using listra::NotesFormat;
using listra::TextNote;
using listra::TextNotePtr;

QList<TextNotePtr> notes(std::initializer_list<std::pair<double, const char16_t *>> list)
{
    QList<TextNotePtr> made;
    for (const auto &[time, text] : list)
        made.append(std::make_shared<TextNote>(time, QString::fromUtf16(text)));
    return made;
}

// Out of time order, as a note set holds them after notes were added by hand to its file; two
// notes at one time; an empty one (a mark without words); the last one past an hour.
const QList<TextNotePtr> lesson = notes({{62.0, u"second, \"quoted\""}, {2.0, u"first"}, {4.5, u""},
                                         {62.0, u"same time"}, {3725.25, u"<late> & -->"}});

// All formats sort by time and keep the list order of notes at the same time. A subtitle lasts
// five seconds unless a later note cuts it short: "first" starts at 2 and ends at 4.5, where the
// empty mark stands, while both notes at 62 run to 67. The empty mark gets no subtitle of its own.
TEST(NotesExport, EachFormat)
{
    // Markdown drops fractions and lets minutes pass 60, so 3725.25 seconds becomes 62:05. CSV
    // keeps the exact seconds, ends lines with CRLF and doubles quotes inside a quoted field. Only
    // WebVTT escapes the angle brackets and the ampersand.
    const struct {
        NotesFormat format;
        QString text;
    } cases[] = {
        {NotesFormat::SubRip,
         QStringLiteral("1\n00:00:02,000 --> 00:00:04,500\nfirst\n\n"
                        "2\n00:01:02,000 --> 00:01:07,000\nsecond, \"quoted\"\n\n"
                        "3\n00:01:02,000 --> 00:01:07,000\nsame time\n\n"
                        "4\n01:02:05,250 --> 01:02:10,250\n<late> & -->\n\n")},
        {NotesFormat::WebVtt,
         QStringLiteral("WEBVTT\n\n00:00:02.000 --> 00:00:04.500\nfirst\n\n"
                        "00:01:02.000 --> 00:01:07.000\nsecond, \"quoted\"\n\n"
                        "00:01:02.000 --> 00:01:07.000\nsame time\n\n"
                        "01:02:05.250 --> 01:02:10.250\n&lt;late&gt; &amp; --&gt;\n\n")},
        {NotesFormat::Markdown,
         QStringLiteral("# Le\u00e7on 3\n\n- 0:02 first\n- 0:04\n- 1:02 second, \"quoted\"\n- 1:02 same time\n"
                        "- 62:05 <late> & -->\n")},
        {NotesFormat::Csv,
         QStringLiteral("seconds,text\r\n2,first\r\n4.5,\r\n62,\"second, \"\"quoted\"\"\"\r\n62,same time\r\n"
                        "3725.25,<late> & -->\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exportedNotes({{QStringLiteral("Le\u00e7on 3"), lesson}}, c.format), c.text)
            << listra::notesFormatExtension(c.format).toStdString();
}

TEST(NotesExport, SeveralRecordingsAndNone)
{
    const QList<NotedRecording> two = {{QStringLiteral("One, two"), notes({{1, u"a"}})},
                                       {QStringLiteral("Three"), notes({{70, u" b "}})}};
    EXPECT_EQ(exportedNotes(two, NotesFormat::Markdown), QStringLiteral("# One, two\n\n- 0:01 a\n\n# Three\n\n- 1:10 b\n"));
    // With two recordings, CSV gains a title column that a single one does not get. It also keeps
    // the spaces around "b", in quotes, where Markdown trims them.
    EXPECT_EQ(exportedNotes(two, NotesFormat::Csv),
              QStringLiteral("title,seconds,text\r\n\"One, two\",1,a\r\nThree,70,\" b \"\r\n"));
    EXPECT_EQ(exportedNotes({{QStringLiteral("Empty"), {}}}, NotesFormat::WebVtt), QStringLiteral("WEBVTT\n\n"));
    // SubRip has no header, so without notes nothing at all is left.
    EXPECT_EQ(exportedNotes({{QStringLiteral("Empty"), {}}}, NotesFormat::SubRip), QString());
}

} // namespace
