/*
 * Pins down the notes file kept beside an audio file: its name, the text written, the text read
 * back, and what is rescued before a rewrite. The plain tests need no notes file on disk and work
 * through parse(), fileText() and the lookups. The fixture tests go through the disk: building a
 * set from an audio URL loads the notes, addNote() changes them in memory, save() writes them, and
 * a second set built from the same URL shows what a later start would read. Stamps hold whole
 * seconds, so a time with a fraction comes back shortened. The audio files themselves are mostly
 * never created.
 */
#include "model/textnoteset.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using listra::TextNote;
using listra::TextNotePtr;
using listra::TextNoteSet;

// A file that can't be opened gives the same empty array as an empty file, so comparing with
// non-empty bytes also proves that the file exists.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT needs a void function and returns only from this helper: after a failed write the test is
// marked failed, but the caller goes on. Without the Text flag, line ends reach the disk
// unchanged, which the CRLF cases rely on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

using Notes = std::vector<std::pair<double, QString>>;

// Turns the shared pointers into plain values, so that EXPECT_EQ compares times, texts and list
// order instead of addresses.
Notes notesOf(const QList<TextNotePtr> &list)
{
    Notes notes;
    for (const TextNotePtr &note : list)
        notes.emplace_back(note->time, note->text);
    return notes;
}

// GoogleTest builds a new fixture for each test, so each gets an empty folder of its own, which
// QTemporaryDir deletes at the end. Tests that loop over cases share one folder and must clear
// leftovers themselves.
class TextNoteSetTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Only joins names; nothing is created, and the name may lead into a subfolder.
    QString path(const QString &name) const { return dir.filePath(name); }
    QUrl audio(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir dir;
};

TEST(TextNoteSetNames, NotesFileIsTheAudioNameWithoutItsLastExtension)
{
    // Only the last extension goes: a.b.mp3 gives a.b.txt. A name without one just gains .txt, and
    // the leading dot of .hidden does not count as the start of an extension, or the result would
    // be a bare .txt.
    const std::pair<const char *, const char *> cases[] = {
        {"/Music/French/Lesson 3.mp3", "/Music/French/Lesson 3.txt"},
        {"/Music/a.b.mp3", "/Music/a.b.txt"},
        {"/Music/Lesson", "/Music/Lesson.txt"},
        {"/Music/Lesson 3.MP3", "/Music/Lesson 3.txt"},
        {"/Music/.hidden", "/Music/.hidden.txt"},
        {"/Rec 10:30/x.m4a", "/Rec 10:30/x.txt"},
    };
    for (const auto &[audioPath, notesPath] : cases)
        EXPECT_EQ(TextNoteSet::textURLFor(QUrl::fromLocalFile(QString::fromUtf8(audioPath))).toLocalFile(),
                  QString::fromUtf8(notesPath));
}

TEST(TextNoteSetFormat, WritesThePathThenOneTruncatedStampPerNote)
{
    // 83.9 s is 1 min 23.9 s and becomes 1:23, where rounding would give 1:24. Minutes are padded
    // to two places, hence the blank before 1:23 but not before 12:34. A note without text still
    // gets the blank after its stamp.
    TextNoteSet set(QUrl::fromLocalFile(QStringLiteral("/nonexistent-listra/French/Lesson 3.mp3")));
    set.addNote(83.9, QStringLiteral("bonjour"));
    set.addNote(754.0);
    EXPECT_EQ(set.fileText(), QStringLiteral("/nonexistent-listra/French/Lesson 3.mp3\n 1:23 bonjour\n12:34 \n"));
}

TEST(TextNoteSetFormat, ControlCharactersInTextAreWrittenAsSpaces)
{
    // A line end left in the text would cut the note in two at the next load. Each control
    // character becomes one space, so \r\n leaves two between "three" and "four", and parsing the
    // result gives the same text again.
    TextNoteSet set(QUrl::fromLocalFile(QStringLiteral("/nonexistent-listra/a.mp3")));
    set.addNote(5.0, QStringLiteral("one\ttwo\nthree\r\nfour"));
    const QString text = set.fileText();
    EXPECT_EQ(text, QStringLiteral("/nonexistent-listra/a.mp3\n 0:05 one two three  four\n"));
    EXPECT_EQ(notesOf(TextNoteSet::parse(text.toUtf8()).notes), (Notes{{5.0, QStringLiteral("one two three  four")}}));
}

TEST(TextNoteSetFormat, ReadsLineEndsAndSkipsBlankPieces)
{
    // The three inputs use LF, CRLF and lone CR, the last one without a final line end. Empty or
    // blank pieces are neither notes nor other text, while 12:34 with nothing after it is still a
    // note.
    const Notes expected = {{83.0, QStringLiteral("a")}, {754.0, QString()}};
    for (const QByteArray &bytes : {QByteArray("/m/x.mp3\n 1:23 a\n12:34 \n"),
                                    QByteArray("/m/x.mp3\r\n 1:23 a\r\n12:34 \r\n"),
                                    QByteArray("/m/x.mp3\r 1:23 a\r\r\n   \n12:34 ")}) {
        const TextNoteSet::FileContent content = TextNoteSet::parse(bytes);
        EXPECT_EQ(notesOf(content.notes), expected) << bytes.toStdString();
        EXPECT_FALSE(content.keepsOtherText) << bytes.toStdString();
    }
}

TEST(TextNoteSetFormat, TabSplitsALineAndTheRestIsOtherText)
{
    // The piece "b" has no stamp and so belongs to no note. keepsOtherText reports it, because a
    // rewrite from the notes alone would lose it.
    const TextNoteSet::FileContent content = TextNoteSet::parse("/m/x.mp3\n 1:23 a\tb\n");
    EXPECT_EQ(notesOf(content.notes), (Notes{{83.0, QStringLiteral("a")}}));
    EXPECT_TRUE(content.keepsOtherText);
}

// Read as a note, the folder name 10:30 would give one at 630 s. The leading slash is what marks
// the first line as a path.
TEST(TextNoteSetFormat, FirstLineIsTheAudioPathAndNeverANote)
{
    // A folder named like a time stamp.
    EXPECT_TRUE(TextNoteSet::parse("/Music/Rec 10:30/a.mp3\n 0:05 x\n").notes.size() == 1);
    // Without the leading slash the first line is ordinary text.
    const Notes fromText = notesOf(TextNoteSet::parse(" 0:07 first\n 0:08 second\n").notes);
    EXPECT_EQ(fromText, (Notes{{7.0, QStringLiteral("first")}, {8.0, QStringLiteral("second")}}));
}

TEST(TextNoteSetFormat, DecodesOtherEncodings)
{
    // The euro sign tells Windows-1252 from Latin-1: byte 0x80 is the euro in the first and a
    // control character in the second.
    const QString text = QStringLiteral("/m/caf\u00e9.mp3\n 1:23 cr\u00e8me br\u00fbl\u00e9e \u20ac\n");
    const Notes expected = {{83.0, QStringLiteral("cr\u00e8me br\u00fbl\u00e9e \u20ac")}};
    struct EncodingCase {
        const char *name;
        QByteArray bytes;
        bool utf8;
    };
    // Without the BOM flag the encoder writes bare code units, so the reader has to recognise
    // UTF-16LE from the bytes themselves.
    auto encoded = [&](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one.
    QByteArray windows1252 = QByteArray("/m/caf\xe9.mp3\n 1:23 cr\xe8me br\xfbl\xe9" "e \x80\n");
    const EncodingCase cases[] = {
        {"UTF-8", text.toUtf8(), true},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), true},
        {"UTF-16LE with BOM", encoded(QStringConverter::Utf16LE, true), false},
        {"UTF-16BE with BOM", encoded(QStringConverter::Utf16BE, true), false},
        {"UTF-16LE without BOM", encoded(QStringConverter::Utf16LE, false), false},
        {"UTF-32LE with BOM", encoded(QStringConverter::Utf32LE, true), false},
        {"Windows-1252", windows1252, false},
    };
    for (const EncodingCase &c : cases) {
        const TextNoteSet::FileContent content = TextNoteSet::parse(c.bytes);
        EXPECT_EQ(notesOf(content.notes), expected) << c.name;
        EXPECT_EQ(content.isUtf8, c.utf8) << c.name;
    }
}

TEST_F(TextNoteSetTest, FormatCharactersSurviveARoundTrip)
{
    const Notes written = {
        {1.0, QStringLiteral("\U0001F469\u200D\U0001F4BB coder")},  // emoji joined by ZWJ
        {2.0, QStringLiteral("\u200F\u0645\u0631\u062D\u0628\u0627 1")}, // right-to-left mark, Arabic
        {3.0, QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u200E!")},     // Hebrew, left-to-right mark
        {4.0, QStringLiteral("Donau\u00ADdampf\u00ADschiff")},        // soft hyphens
        {5.0, QStringLiteral("\uFEFFinner byte-order mark")},
    };
    {
        TextNoteSet set(audio(QStringLiteral("a.mp3")));
        for (const auto &[time, text] : written)
            set.addNote(time, text);
        ASSERT_TRUE(set.save().ok());
    }
    // Built from the file after the first set is gone, so nothing held in memory can hide a loss.
    const TextNoteSet again(audio(QStringLiteral("a.mp3")));
    EXPECT_EQ(notesOf(again.notes()), written);
}

TEST_F(TextNoteSetTest, MissingFileGivesAnEmptySetAndSaveCreatesIt)
{
    // Building a set for audio without notes is no error, creates no file and leaves nothing to
    // save.
    TextNoteSet set(audio(QStringLiteral("Lesson 3.mp3")));
    EXPECT_TRUE(set.notes().isEmpty());
    EXPECT_FALSE(set.isAltered());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Lesson 3.txt"))));

    set.addNote(83.9, QStringLiteral("bonjour"));
    ASSERT_TRUE(set.save().ok());
    EXPECT_FALSE(set.isAltered());
    EXPECT_EQ(readBytes(path(QStringLiteral("Lesson 3.txt"))), (path(QStringLiteral("Lesson 3.mp3")) + "\n 1:23 bonjour\n").toUtf8());
    // There was no earlier file, so there was nothing to back up.
    EXPECT_FALSE(QFile::exists(set.backupPath()));
    EXPECT_EQ(notesOf(TextNoteSet(audio(QStringLiteral("Lesson 3.mp3"))).notes()), (Notes{{83.0, QStringLiteral("bonjour")}}));
}

TEST_F(TextNoteSetTest, StampedFolderDoesNotMultiplyNotesOverSaves)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Rec 10:30")));
    // The path goes into the first line of the notes file. If its 10:30 were taken for a stamp,
    // each load and save would add another note; rounds 1 and 2 load what the round before wrote
    // and must still find one.
    const QUrl url = audio(QStringLiteral("Rec 10:30/a.mp3"));
    for (int round = 0; round < 3; ++round) {
        TextNoteSet set(url);
        if (round == 0)
            set.addNote(5.0, QStringLiteral("x"));
        EXPECT_EQ(notesOf(set.notes()), (Notes{{5.0, QStringLiteral("x")}})) << "round " << round;
        ASSERT_TRUE(set.save().ok());
    }
}

TEST_F(TextNoteSetTest, FileWithTextTheWriterDropsIsKeptAsBackup)
{
    // backedUp is true where the file holds something the writer would not give back: text outside
    // the notes, or bytes that are not UTF-8. Blank lines, other line ends, a BOM and another
    // file's path may go without a copy.
    struct BackupCase {
        const char *name;
        QByteArray content;
        bool backedUp;
    };
    const QByteArray header = (path(QStringLiteral("a.mp3")) + u'\n').toUtf8();
    const BackupCase cases[] = {
        {"written by us", header + " 1:23 a\n", false},
        {"blank lines and CRLF", header + "\r\n 1:23 a\r\n   \r\n", false},
        {"a moved file's header", "/elsewhere/a.mp3\n 1:23 a\n", false},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + header + " 1:23 a\n", false},
        {"first line of the user's own", "My French notes\n 1:23 a\n", true},
        {"a line without a stamp", header + " 1:23 a\nremember the subjunctive\n", true},
        {"words before a stamp", header + "Intro 1:23 a\n", true},
        {"a tab inside a note", header + " 1:23 a\tand more\n", true},
        {"Latin-1", header + " 1:23 caf\xe9\n", true},
    };
    for (const BackupCase &c : cases) {
        const QString notesPath = path(QStringLiteral("a.txt"));
        QFile::remove(notesPath);
        // A backup left by the case before would make the exists() check below pass or fail for
        // the wrong reason.
        QFile::remove(notesPath + ".bak");
        writeBytes(notesPath, c.content);

        // Must come after writeBytes(), as the notes are read when the set is built.
        TextNoteSet set(audio(QStringLiteral("a.mp3")));
        ASSERT_FALSE(set.notes().isEmpty()) << c.name;
        set.addNote(100.0, QStringLiteral("new"));
        ASSERT_TRUE(set.save().ok()) << c.name;
        EXPECT_EQ(QFile::exists(set.backupPath()), c.backedUp) << c.name;
        if (c.backedUp) {
            // The backup holds the original bytes, not decoded and re-encoded text, so even the
            // Latin-1 file can be recovered.
            EXPECT_EQ(readBytes(set.backupPath()), c.content) << c.name;
        }

        // Later saves of the same set leave the backup as it is.
        set.addNote(200.0, QStringLiteral("newer"));
        ASSERT_TRUE(set.save().ok()) << c.name;
        if (c.backedUp) {
            EXPECT_EQ(readBytes(set.backupPath()), c.content) << c.name;
        }
        EXPECT_EQ(TextNoteSet(audio(QStringLiteral("a.mp3"))).notes().size(), set.notes().size()) << c.name;
    }
}

TEST_F(TextNoteSetTest, ExistingBackupIsNotOverwritten)
{
    writeBytes(path(QStringLiteral("a.txt")), "my own text\n 0:01 a\n");
    writeBytes(path(QStringLiteral("a.txt.bak")), "an older backup");
    // The file's first line is the user's own and calls for a backup, but the first backup name is
    // taken. The save must still succeed and leave the older copy alone.
    TextNoteSet set(audio(QStringLiteral("a.mp3")));
    ASSERT_TRUE(set.save().ok());
    EXPECT_EQ(readBytes(path(QStringLiteral("a.txt.bak"))), QByteArray("an older backup"));
    EXPECT_EQ(notesOf(TextNoteSet(audio(QStringLiteral("a.mp3"))).notes()), (Notes{{1.0, QStringLiteral("a")}}));
}

TEST_F(TextNoteSetTest, TextTypedInAfterABackupIsKeptInTheNextOne)
{
    const QString notesPath = path(QStringLiteral("a.txt"));
    const QByteArray first = "my own text\n 0:01 a\n";
    writeBytes(notesPath, first);
    TextNoteSet set(audio(QStringLiteral("a.mp3")));
    set.addNote(2, QStringLiteral("b"));
    ASSERT_TRUE(set.save().ok());
    EXPECT_EQ(readBytes(set.backupPath(1)), first);

    // A line typed in by hand while the set is open, then another note from Listra.
    QByteArray typed = readBytes(notesPath) + "and a line typed later\n";
    // The set read the file before this line was typed, so save() has to look at what is on disk
    // now, not at what it once loaded.
    writeBytes(notesPath, typed);
    set.addNote(3, QStringLiteral("c"));
    ASSERT_TRUE(set.save().ok());
    EXPECT_EQ(readBytes(set.backupPath(1)), first);
    EXPECT_EQ(readBytes(set.backupPath(2)), typed);
    // Nothing new to keep: no third backup.
    set.addNote(4, QStringLiteral("d"));
    ASSERT_TRUE(set.save().ok());
    // The file now holds only what the save before wrote, so another copy would keep nothing new.
    EXPECT_FALSE(QFile::exists(set.backupPath(3)));

    // A folder in the way of a backup takes its number; the next one is used.
    typed = readBytes(notesPath) + "typed again\n";
    writeBytes(notesPath, typed);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.txt.3.bak")));
    TextNoteSet again(audio(QStringLiteral("a.mp3")));
    again.addNote(5, QStringLiteral("e"));
    ASSERT_TRUE(again.save().ok());
    // Number 3 is taken by the folder, so the copy goes to 4. The older set can give the path, as
    // both sets belong to the same audio file.
    EXPECT_EQ(readBytes(set.backupPath(4)), typed);
    // The notes at 1 to 5 s have all survived. The typed lines carry no stamp and live on only in
    // the backups.
    EXPECT_EQ(notesOf(TextNoteSet(audio(QStringLiteral("a.mp3"))).notes()).size(), 5u);
}

TEST_F(TextNoteSetTest, StrayBytesInUtf8AreReadAsWindows1252AndTheFileIsKept)
{
    struct StrayCase {
        const char *name;
        QByteArray line;
        QString text;
    };
    // Valid sequences stay UTF-8 and only the stray bytes are read as Windows-1252: \xc3\xa9 gives
    // one é, while the lone \xe8 gives è. The overlong \xc0\xaf must not decode to a slash and
    // comes out as two characters.
    const StrayCase cases[] = {
        {"one stray byte in UTF-8", "1:23 caf\xc3\xa9 cr\xe8me", QStringLiteral("caf\u00e9 cr\u00e8me")},
        {"a stray euro sign", "1:23 \xe2\x82\xac and \x80", QStringLiteral("\u20ac and \u20ac")},
        {"a cut-off sequence at the end", "1:23 caf\xc3", QStringLiteral("caf\u00c3")},
        {"an overlong form", "1:23 a\xc0\xaf" "b", QStringLiteral("a\u00c0\u00afb")},
    };
    for (const StrayCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = "/m/a.mp3\n " + c.line;
        const TextNoteSet::FileContent content = TextNoteSet::parse(bytes);
        EXPECT_EQ(notesOf(content.notes), (Notes{{83.0, c.text}}));
        EXPECT_FALSE(content.isUtf8);

        // The writer gives back UTF-8, not these bytes: they are kept before the rewrite.
        const QString notesPath = path(QStringLiteral("a.txt"));
        QFile::remove(notesPath + ".bak");
        writeBytes(notesPath, bytes);
        TextNoteSet set(audio(QStringLiteral("a.mp3")));
        set.addNote(1, QStringLiteral("x"));
        ASSERT_TRUE(set.save().ok());
        EXPECT_EQ(readBytes(set.backupPath()), bytes);
        // The second load reads the rewritten UTF-8 file and finds the same text. The note at 1 s
        // comes first although it was added last, as the list is kept in order of time.
        EXPECT_EQ(notesOf(TextNoteSet(audio(QStringLiteral("a.mp3"))).notes()),
                  (Notes{{1.0, QStringLiteral("x")}, {83.0, c.text}}));
    }
}

TEST_F(TextNoteSetTest, FailedSaveNamesTheFileOnceAndStaysAltered)
{
    writeBytes(path(QStringLiteral("plain")), "a regular file, not a folder");
    writeBytes(path(QStringLiteral("song.txt")), "this is audio, pretend");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    struct FailCase {
        const char *name;
        QString audio;
    };
    // Each path fails in its own way: plain/a.txt would need a folder where a file stands,
    // folder.txt is a folder, and song.txt is both the audio and its own notes file, so saving
    // would destroy the audio.
    const FailCase cases[] = {
        {"folder under a regular file", QStringLiteral("plain/a.mp3")},
        {"notes file name taken by a folder", QStringLiteral("folder.mp3")},
        {"the audio file is its own notes file", QStringLiteral("song.txt")},
    };
    for (const FailCase &c : cases) {
        TextNoteSet set(audio(c.audio));
        EXPECT_TRUE(set.notes().isEmpty()) << c.name;
        set.addNote(1.0, QStringLiteral("x"));
        ::testing::internal::CaptureStdout();
        const listra::Status status = set.save();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(status.ok()) << c.name;
        // The note has not reached the disk, so the set must still count as unsaved.
        EXPECT_TRUE(set.isAltered()) << c.name;
        // One sentence for whoever shows it (the window, listra-cli); nothing besides on stdout.
        EXPECT_EQ(printed, "") << c.name;
        const QString message = status.errorMessage();
        // Exactly one mention: the message has to name the file, but not a second time through an
        // inner error text.
        EXPECT_EQ(message.count(set.textURL().toLocalFile()), 1) << c.name << ": " << message.toStdString();
    }
    EXPECT_EQ(readBytes(path(QStringLiteral("song.txt"))), QByteArray("this is audio, pretend"));
}

TEST(TextNoteSetLookup, InsertionIndexGoesAfterEqualTimes)
{
    TextNoteSet set(QUrl::fromLocalFile(QStringLiteral("/nonexistent-listra/a.mp3")));
    EXPECT_EQ(set.insertionIndex(5), 0);
    set.addNote(10.0);
    set.addNote(20.0);
    // With notes at 10 and 20, time 10 gives 1, not 0: a new note goes behind those with the same
    // time, so equal notes keep the order in which they were added.
    const std::pair<double, qsizetype> cases[] = {{5, 0}, {10, 1}, {15, 1}, {20, 2}, {25, 2}};
    for (const auto &[time, index] : cases)
        EXPECT_EQ(set.insertionIndex(time), index) << time;
}

TEST(TextNoteSetLookup, NoteNearIsStrictlyWithinThreeSecondsFirstInListOrder)
{
    TextNoteSet set(QUrl::fromLocalFile(QStringLiteral("/nonexistent-listra/a.mp3")));
    EXPECT_EQ(set.noteNear(30), nullptr);
    const TextNotePtr at30 = set.addNote(30.0);
    // Exactly 3 s away is too far: 27 and 33 miss the note at 30, while 27.01 and 32.99 are 2.99 s
    // off and find it.
    const std::pair<double, TextNotePtr> cases[] = {{27.0, nullptr}, {33.0, nullptr}, {27.01, at30}, {32.99, at30}};
    for (const auto &[time, note] : cases)
        EXPECT_EQ(set.noteNear(time), note) << time;
    const TextNotePtr at32 = set.addNote(32.0);
    // 31 is 1 s from both notes and the earlier in the list wins; 34 is 4 s from the first, so
    // only the second is in reach.
    EXPECT_EQ(set.noteNear(31), at30);
    EXPECT_EQ(set.noteNear(34), at32);
}

} // namespace
