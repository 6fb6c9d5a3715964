// Transcripts in the real window: the pane beside the listening, the cues as the phrases the
// transport steps through, a damaged file, and notes exported from the File menu.

#include "app/listeningcoordinator.h"
#include "app/listeningloop.h"
#include "controls/transcriptpane.h"
#include "model/textnoteset.h"
#include "tests/app/testwindow.h"
#include "waveform/waveformview.h"

#include <QComboBox>
#include <QDockWidget>
#include <QListView>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

// Replaces the whole file; the destructor closes and flushes it. ASSERT_TRUE needs a void function
// and returns only from this helper, so after a failed open the failure is recorded but the
// calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing it with expected contents fails
// instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three cues of a lesson, in Windows-1252 with CRLF, as an old editor writes them.
const QByteArray lessonSrt = "1\r\n00:00:01,250 --> 00:00:02,750\r\nBonjour\r\n\r\n"
                             "2\r\n00:00:03,500 --> 00:00:05,000\r\nCaf\xe9 cr\xe8me\r\n\r\n"
                             "3\r\n00:00:06,000 --> 00:00:08,000\r\nAu revoir\r\n";

// Each test gets a window of its own over two ten-second lessons, of which only the first has a
// transcript, an .srt file beside the sound with the same base name. Tests arrange the files first
// and then call openCourse, because the transcript is read as the lesson becomes current. From
// there its cues feed the pane, the phrase commands, the loops and the drill.
class TranscriptTest : public test::WindowTest {
protected:
    static void SetUpTestSuite() { makeMedia({{"Course/Lesson 1.mp3", 10}, {"Course/Lesson 2.mp3", 10}}); }

    void SetUp() override
    {
        WindowTest::SetUp();
        // Both lessons' transcripts are put back to a known state before the window exists, since
        // a test may overwrite them and the media folder is shared by the suite.
        writeFile(lesson(1).replace(QStringLiteral(".mp3"), QStringLiteral(".srt")), lessonSrt);
        QFile::remove(lesson(2).replace(QStringLiteral(".mp3"), QStringLiteral(".srt")));
        w = std::make_unique<Window>();
    }
    static QString lesson(int n) { return media->filePath(QStringLiteral("Course/Lesson %1.mp3").arg(n)); }
    TranscriptPane *pane() { return w->view().transcriptPane(); }
    // Adds the course, the first lesson current, and waits for its transcript's cues.
    void openCourse()
    {
        addFolder(*w, "Course", 2);
        // The transcript arrives after the entry does, so the cues may be read only once this wait
        // has succeeded.
        ASSERT_TRUE(test::waitUntil([&] { return pane()->transcript() != nullptr; }));
    }

    // Held by pointer so that a test can destroy the window and build another, as at a new start
    // of the program.
    std::unique_ptr<Window> w;
};

} // namespace

TEST_F(TranscriptTest, PhraseCommandsTheLoopsAndTheDrillGoByTheCues)
{
    openCourse();
    ASSERT_EQ(pane()->transcript()->cues().size(), 3u);
    // The bytes E9 and E8 are not valid UTF-8 where they stand, so the accents come out right only
    // if the text is read as Windows-1252.
    EXPECT_EQ(pane()->transcript()->cues()[1].text, QStringLiteral("Caf\u00e9 cr\u00e8me"));
    ASSERT_NE(w->window.listening().phrases(), nullptr);
    EXPECT_EQ(*w->window.listening().phrases(), (PhraseList{{1.25, 2.75}, {3.5, 5.0}, {6.0, 8.0}}));
    // The ticks on the waveform stand at the cue starts.
    const std::vector<double> ticks = w->view().waveformView()->phraseStarts();
    ASSERT_EQ(ticks.size(), 3u);
    // The ticks are fractions of the duration: 3.5 s of about 10 s is near 0.35. Multiplying gives
    // seconds again, with some tolerance for rounding and for the exact encoded length.
    EXPECT_NEAR(ticks[1] * w->player().duration(), 3.5, 0.01);

    // Each row sets a position, gives a command and names the time it must lead to. From 1.25,
    // itself a start, the next one is 3.5. Going back, 4.2 is 0.7 s into its cue and returns to
    // 3.5, while 3.6 is only 0.1 s in and goes on to 1.25.
    const struct {
        const char *command;
        double from;
        double to;
    } steps[] = {
        {"nextPhraseAction", 0.0, 1.25},
        {"nextPhraseAction", 1.25, 3.5},
        {"nextPhraseAction", 4.0, 6.0},
        {"phraseStartAction", 4.2, 3.5},
        {"phraseStartAction", 3.6, 1.25}, // just past a start: the cue before
    };
    for (const auto &step : steps) {
        w->player().setTime(step.from);
        w->run(step.command);
        EXPECT_NEAR(w->player().time(), step.to, 1e-6) << step.command << " from " << step.from;
    }

    // With no zero ahead, the loop ends where the cue heard ends.
    w->player().setTime(3.7);
    w->run("loopAction");
    ASSERT_TRUE(w->window.listening().loop().isOn());
    // 3.7 lies in the second cue, which ends at 5.0. No zero is set, so the loop starts at the
    // beginning of the file.
    EXPECT_EQ(w->window.listening().loop().span(), (LoopSpan{0.0, 5.0}));
    // The command is a toggle: given again, it ends the loop so that the next part starts without
    // one.
    w->run("loopAction");

    // Loop Phrase repeats exactly the cue heard; the drill goes through the cues.
    w->player().setTime(4.2);
    w->run("loopPhraseAction");
    EXPECT_EQ(w->window.listening().loop().span(), (LoopSpan{3.5, 5.0}));
    w->run("loopAction");
    w->player().setTime(6.5);
    w->run("drillAction");
    ASSERT_TRUE(w->window.listening().drill().isOn());
    EXPECT_EQ(w->window.listening().drill().phraseCount(), 3u);
    // 6.5 lies in the third cue, index 2 counting from 0, and the drill starts by going back to
    // that cue's start.
    EXPECT_EQ(w->window.listening().drill().phraseIndex(), 2u);
    // The tolerance is wide because the position may already have moved on if the drill is
    // playing.
    EXPECT_NEAR(w->player().time(), 6.0, 0.05);
    w->run("drillAction");
    w->player().pause();

    // The next lesson has no transcript: its pauses are the phrases again, and the pane says so.
    w->window.listening().selectRow(1);
    // The old transcript must be gone as soon as the row changes, hence no wait here.
    EXPECT_EQ(pane()->transcript(), nullptr);
    // Phrases found from the pauses need the sound to be analysed, so they get a longer limit than
    // the usual wait.
    ASSERT_TRUE(test::waitUntil([&] { return w->window.listening().phrases() != nullptr; }, 10000));
    EXPECT_NE(*w->window.listening().phrases(), (PhraseList{{1.25, 2.75}, {3.5, 5.0}, {6.0, 8.0}}));
}

TEST_F(TranscriptTest, ThePaneFollowsTheHeardPositionAndAClickGoesToTheCue)
{
    QAction *show = w->window.command(QStringLiteral("showTranscriptAction"));
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->isChecked());
    show->trigger();
    ASSERT_TRUE(pane()->isVisible());
    openCourse();

    w->player().setTime(3.6);
    ASSERT_TRUE(test::waitUntil([&] { return pane()->heardCue() == 1u; }));

    QListView *list = pane()->cueList();
    // The row has no valid rectangle until the list is laid out, and a click sent before that
    // would miss it.
    ASSERT_TRUE(test::waitUntil([&] { return list->visualRect(list->model()->index(2, 0)).isValid(); }));
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_DOUBLE_EQ(w->player().time(), 6.0);
    ASSERT_TRUE(test::waitUntil([&] { return pane()->heardCue() == 2u; }));

    // Shown at the next start too.
    w.reset();
    w = std::make_unique<Window>();
    EXPECT_TRUE(w->window.findChild<QDockWidget *>(QStringLiteral("transcriptDock"))->isVisible());
    w->window.command(QStringLiteral("showTranscriptAction"))->trigger();
    EXPECT_FALSE(QSettings().value(QStringLiteral("showTranscript")).toBool());
}

TEST_F(TranscriptTest, ADamagedTranscriptShowsWhatCouldBeReadAndNamesItsFirstBadLine)
{
    writeFile(lesson(1).replace(QStringLiteral(".mp3"), QStringLiteral(".srt")),
              "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n2\n00:00:05,000 --> 00:00:04,000\nbackwards\n\n"
              "3\nno time line\n\n4\n00:00:06,000 --> 00:00:07,000\nlast\n");
    openCourse();
    // Four blocks give three cues, as block 3 has no times to make one from.
    EXPECT_EQ(pane()->transcript()->cues().size(), 3u);
    const QString status = w->window.statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("Lesson 1.srt"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("line 6"))) << status.toStdString();
    // The same message must also be in the log file, where it outlasts the status bar.
    EXPECT_TRUE(QString::fromUtf8(readFile(w->window.listening().logger().filePath())).contains(status));
}

TEST_F(TranscriptTest, ExportNotesWritesTheChosenFormatForOneEntryOrSeveral)
{
    openCourse();
    TextNoteSet &notes = w->playlist().currentEntry()->noteSet();
    notes.addNote(2.0, QStringLiteral("greeting"));
    notes.addNote(4.0, QStringLiteral("the drink"));

    const QString exported = media->filePath(QStringLiteral("Course/Lesson 1 notes.srt"));
    w->run("exportNotesAction");
    // The dialog opens some time after the command, so answering it is tried again until it
    // succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return w->answerFileDialog(QStringLiteral("exportNotesDialog"), {exported}); }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(exported); }));
    // A note has only a start, so its cue lasts until the next note, 2 to 4 s. The last has none
    // after it and gets five seconds, 4 to 9 s.
    EXPECT_EQ(readFile(exported), QByteArray("1\n00:00:02,000 --> 00:00:04,000\ngreeting\n\n"
                                             "2\n00:00:04,000 --> 00:00:09,000\nthe drink\n\n"));

    // Another type chosen in the dialog is the type written.
    w->run("exportNotesAction");
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = w->window.findChild<QFileDialog *>(QStringLiteral("exportNotesDialog"));
        return dialog && dialog->isVisible();
    }));
    // This is the object name Qt gives the type box in its own file dialog, so the lookup needs
    // that dialog and not the platform's.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int csv = types->findText(QStringLiteral("CSV (*.csv)"));
    types->setCurrentIndex(csv);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand to make the dialog take the new type.
    emit types->activated(csv);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().constFirst()).fileName(), QStringLiteral("Lesson 1 notes.csv"));
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    const QString csvFile = media->filePath(QStringLiteral("Course/Lesson 1 notes.csv"));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(csvFile); }));
    // Unlike the .srt export, the CSV has a header row, CRLF line ends and times in plain seconds.
    EXPECT_EQ(readFile(csvFile), QByteArray("seconds,text\r\n2,greeting\r\n4,the drink\r\n"));

    // Two selected entries go into one Markdown file.
    const QString both = media->filePath(QStringLiteral("Course/Both.md"));
    w->select({0, 1});
    w->run("exportNotesAction");
    ASSERT_TRUE(test::waitUntil([&] { return w->answerFileDialog(QStringLiteral("exportNotesDialog"), {both}); }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(both); }));
    // Lesson 2 has no notes but still gets its heading, so the file names every selected entry.
    EXPECT_EQ(QString::fromUtf8(readFile(both)),
              QStringLiteral("# Lesson 1\n\n- 0:02 greeting\n- 0:04 the drink\n\n# Lesson 2\n\n"));
}
