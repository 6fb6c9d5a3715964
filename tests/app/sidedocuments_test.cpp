// The row of documents under the timeline, in the real window: attaching through the dialog,
// opening (a PDF in Listra's own window, anything else through the desktop, observed with a URL
// handler of the test's), detaching, and what reaches the session file.

#include "app/playlisteditor.h"
#include "app/sidedocumentcontroller.h"
#include "model/playlist.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

// What the desktop was asked to open, instead of opening it.
class DesktopStandIn final : public QObject {
    Q_OBJECT
public:
    DesktopStandIn()
    {
        for (const char *scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopStandIn() override
    {
        for (const char *scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // In the order asked for, with repeats kept: a document opened twice by one click would show
    // up as two entries.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A one-page PDF whose page is red from edge to edge.
void writeRedPage(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the writer's width and height are those of the whole page. With any, a white
    // border would remain and the width measured in the PDF window would come out too small.
    writer.setPageMargins(QMarginsF());
    // Made after the writer and so destroyed before it: the painter's end finishes the page while
    // the writer still exists.
    QPainter painter(&writer);
    painter.fillRect(QRect(QPoint(), QSize(writer.width(), writer.height())), Qt::red);
}

class SideDocumentsTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        test::makeTone(media->filePath("Lesson 1.mp3"), 1.5);
        test::makeTone(media->filePath("Lesson 2.mp3"), 1.5);
        writeRedPage(media->filePath("sheet.pdf"));
        // All four hold plain text. For three of them only the name matters, as it decides the
        // tag; broken.pdf has the tag of a PDF without being one, which the PDF window has to cope
        // with.
        for (const char *name : {"notes.PDF", "transcript.txt", "README", "broken.pdf"}) {
            QFile file(media->filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a PDF\n");
        }
    }
    static void TearDownTestSuite() { delete media; }

    void SetUp() override
    {
        test::startWithoutStateOrSettings();
        w = std::make_unique<Window>();
        w->window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath("Lesson 1.mp3")),
                                              QUrl::fromLocalFile(media->filePath("Lesson 2.mp3"))});
        // Waits for both entries and for a current one, because documents are attached to the
        // current entry and one test moves on to the second.
        ASSERT_TRUE(test::waitUntil([&] { return w->playlist().items().size() == 2 && w->playlist().currentEntry(); }));
    }
    void TearDown() override
    {
        // The PDF windows are children of the main window and are deleted before it. pdfWindows()
        // returns a list of its own, so deleting its members does not disturb the loop.
        for (QMainWindow *pdf : pdfWindows())
            delete pdf;
        w.reset();
    }

    static QUrl file(const char *name) { return QUrl::fromLocalFile(media->filePath(QString::fromLatin1(name))); }
    SideDocumentController &documents() { return w->window.sideDocuments(); }
    // A reference to the view's own list. The tests call this again after each change, since a
    // button taken earlier may be gone once the row is rebuilt.
    const QList<QPushButton *> &buttons() { return w->view().sideDocumentButtons(); }
    // The PDF windows come from a module of their own: they are known by name.
    QList<QMainWindow *> pdfWindows() { return w->window.findChildren<QMainWindow *>(QStringLiteral("pdfWindow")); }
    // Clicks go through the event loop before they reach the commands.
    static void settle() { QTest::qWait(20); }

    std::unique_ptr<Window> w;
};

TEST_F(SideDocumentsTest, EachDocumentOpensWhereItsTagSays)
{
    DesktopStandIn desktop;
    QTest::mouseClick(w->view().sideStackAddButton(), Qt::LeftButton);
    // The dialog may open only after the click has been handled, so the answer is tried again
    // until there is a dialog to take it.
    ASSERT_TRUE(test::waitUntil([&] {
        return w->answerFileDialog(QStringLiteral("addSideDocumentDialog"),
                                   {media->filePath("notes.PDF"), media->filePath("sheet.pdf"),
                                    media->filePath("transcript.txt"), media->filePath("README")});
    }));
    ASSERT_TRUE(test::waitUntil([&] { return buttons().size() == 4; }));

    // In the order in which the files were given to the dialog, because row i is checked against
    // button i. The tag compares with case: notes.PDF has "PDF", not "pdf", and goes to the
    // desktop, and README has no extension and so an empty tag.
    const struct {
        const char *name;
        const char *title; // the tag: the extension as written
        bool inPdfWindow;  // only the exact tag "pdf"
    } cases[] = {
        {"notes.PDF", "PDF", false},
        {"sheet.pdf", "pdf", true},
        {"transcript.txt", "txt", false},
        {"README", "", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        QPushButton *button = buttons()[qsizetype(i)];
        EXPECT_EQ(button->text(), QString::fromLatin1(cases[i].title));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(cases[i].name));
        // Untitled, but still something to click.
        EXPECT_GT(button->sizeHint().width(), 8);
        // Emptied for each button, so that the list can be compared with exactly the one URL this
        // click should open.
        desktop.opened.clear();
        // PDF windows opened earlier stay open, so the difference is checked and not the total.
        const qsizetype windowsBefore = pdfWindows().size();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        if (cases[i].inPdfWindow) {
            EXPECT_TRUE(desktop.opened.isEmpty());
            EXPECT_EQ(pdfWindows().size(), windowsBefore + 1);
        } else {
            EXPECT_EQ(desktop.opened, QList<QUrl>{file(cases[i].name)});
            EXPECT_EQ(pdfWindows().size(), windowsBefore);
        }
    }

    // What a session file names is opened only when it is a file that is there.
    desktop.opened.clear();
    const struct {
        QUrl url;
        const char *message;
    } refused[] = {
        {QUrl(QStringLiteral("https://example.org/transcript.txt")), "not a file on this computer"},
        {file("gone.txt"), "not there any more"},
    };
    for (const auto &document : refused) {
        // Called directly, without a button, as these documents belong to no entry. With the tag
        // "txt" they would go to the desktop if they were accepted, so the empty list at the end
        // shows that both were refused.
        documents().openSideDocument({document.url, QStringLiteral("txt")});
        EXPECT_TRUE(w->window.statusBar()->currentMessage().contains(QLatin1String(document.message)))
            << w->window.statusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(SideDocumentsTest, RemovalAsksAndTakesEveryButtonOfThatFile)
{
    // The same file is added twice on purpose: the buttons are transcript, notes, transcript.
    documents().addSideDocument(file("transcript.txt"));
    documents().addSideDocument(file("notes.PDF"));
    documents().addSideDocument(file("transcript.txt"));
    ASSERT_EQ(buttons().size(), 3);
    const PlaylistEntryPtr entry = w->playlist().currentEntry();
    // Adding marks the session as changed. The flag is cleared so that the checks below see only
    // what the removal does.
    w->playlist().setDirty(false);

    // Alt+click asks; cancelling leaves everything as it was.
    DesktopStandIn desktop;
    w->prompter.setConfirmationAnswer(false);
    QTest::mouseClick(buttons()[0], Qt::LeftButton, Qt::AltModifier);
    settle();
    EXPECT_EQ(w->prompter.lastQuestion(), QStringLiteral("Remove file button?"));
    EXPECT_EQ(w->prompter.lastConfirmTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(entry->sideDocuments().size(), 3);
    EXPECT_EQ(buttons().size(), 3);
    EXPECT_FALSE(w->playlist().isDirty());
    EXPECT_TRUE(desktop.opened.isEmpty()) << "Alt+click opened the document";

    // The button's menu offers the same removal where Alt+click is the window manager's.
    w->prompter.setConfirmationAnswer(true);
    QAction *remove = buttons()[2]->findChild<QAction *>(QStringLiteral("removeSideDocumentAction"));
    ASSERT_NE(remove, nullptr);
    // Being a child of the button does not yet put the action in its menu; being among the
    // button's actions is what attaches it there.
    ASSERT_TRUE(buttons()[2]->actions().contains(remove));
    remove->trigger();
    settle();
    // Pressing remove on the third button takes the first as well, since both name transcript.txt:
    // of 3 documents only notes.PDF is left.
    ASSERT_EQ(entry->sideDocuments().size(), 1);
    EXPECT_EQ(entry->sideDocuments()[0].url, file("notes.PDF"));
    EXPECT_EQ(buttons().size(), 1);
    EXPECT_TRUE(w->playlist().isDirty());
}

TEST_F(SideDocumentsTest, ANamedSessionIsSavedAtOnceAnUntitledOneOnlyMarkedChanged)
{
    w->playlist().setDirty(false);
    documents().addSideDocument(file("transcript.txt"));
    EXPECT_TRUE(w->playlist().isDirty());
    // Nothing may be written for an untitled session. No other test here saves a session into this
    // directory, so any such file would come from the line above.
    EXPECT_TRUE(QDir(media->path()).entryList({QStringLiteral("*.listra")}).isEmpty());

    const QString session = media->filePath("Documents.listra");
    w->run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w->saveAs(session); }));
    // The file can exist before the session is marked as saved. Both are awaited, or the check
    // after the next add could read a flag left over from this save.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(session) && !w->playlist().isDirty(); }));
    documents().addSideDocument(file("notes.PDF"));
    // Read without a wait: the save has to be complete when addSideDocument returns.
    EXPECT_FALSE(w->playlist().isDirty());
    Result<PlaylistPtr> stored = Playlist::load(session);
    ASSERT_TRUE(stored);
    // A reference into the loaded playlist, which stored keeps alive. Document 0 was added while
    // the session was untitled and document 1 after it had a file, so both have to be there.
    const QList<SideDocument> &kept = (*stored)->items()[0]->sideDocuments();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].url, file("notes.PDF"));
    EXPECT_EQ(kept[1].tag, QStringLiteral("PDF"));
}

TEST_F(SideDocumentsTest, DocumentsGoToTheEntryThatWasCurrentWhenAddWasPressed)
{
    // Holds on to the entry itself, because currentEntry() gives another one after the row
    // changes.
    const PlaylistEntryPtr first = w->playlist().currentEntry();
    QTest::mouseClick(w->view().sideStackAddButton(), Qt::LeftButton);
    // The dialog has to be open before the current entry changes; otherwise the document would
    // rightly go to the second lesson and the test would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return w->window.findChild<QFileDialog *>(QStringLiteral("addSideDocumentDialog")); }));
    // Meanwhile the first lesson ends and the next one becomes current.
    w->window.listening().selectRow(1);
    ASSERT_NE(w->playlist().currentEntry(), first);
    ASSERT_TRUE(w->answerFileDialog(QStringLiteral("addSideDocumentDialog"), {media->filePath("transcript.txt")}));
    settle();
    ASSERT_EQ(first->sideDocuments().size(), 1);
    EXPECT_TRUE(w->playlist().currentEntry()->sideDocuments().isEmpty());
    // The row shows the documents of the current entry, which has none, although the first lesson
    // has just got one.
    EXPECT_TRUE(buttons().isEmpty());
}

TEST_F(SideDocumentsTest, ThePdfWindowFillsTheScreenAndEachPageTheWidth)
{
    documents().openSideDocument({file("sheet.pdf"), QStringLiteral("pdf")});
    documents().openSideDocument({file("broken.pdf"), QStringLiteral("pdf")});
    const QList<QMainWindow *> windows = pdfWindows();
    ASSERT_EQ(windows.size(), 2);
    // Told apart by title, so the test does not depend on the order in which the windows are
    // found.
    QMainWindow *sheet = windows[0]->windowTitle() == QLatin1String("sheet.pdf") ? windows[0] : windows[1];
    QMainWindow *broken = sheet == windows[0] ? windows[1] : windows[0];

    EXPECT_EQ(sheet->size(), sheet->screen()->availableGeometry().size());
    EXPECT_TRUE(sheet->statusBar()->currentMessage().isEmpty());
    auto *view = sheet->findChild<QPdfView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->document()->pageCount(), 1);
    // The red page runs from one document margin to the other on the middle row of the view.
    QWidget *viewport = view->viewport();
    // The page should fill what the margins leave: a viewport 800 wide with margins of 6 on both
    // sides would give 788 red pixels.
    const int expected = viewport->width() - view->documentMargins().left() - view->documentMargins().right();
    int red = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        const QImage shot = viewport->grab().toImage();
        const int y = shot.height() / 2;
        // The wait runs this more than once, so the count starts again with each picture instead
        // of adding up over several.
        red = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Adds 1 for a pixel that is clearly red and 0 for any other. The limits leave room
            // for small differences in colour, while white fails on green and blue.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
        // The page is drawn some time after the window opens, so pictures are taken until red
        // appears.
        return red > 0;
    }));
    // A few pixels of play for rounding when the page is scaled to the width.
    EXPECT_NEAR(red, expected, 3) << "viewport " << viewport->width();

    // A file that is not a PDF opens an empty window that says why.
    EXPECT_EQ(broken->findChild<QPdfView *>()->document()->pageCount(), 0);
    const QString problem = broken->statusBar()->currentMessage();
    EXPECT_TRUE(problem.contains(QLatin1String("broken.pdf")) && problem.contains(QLatin1String("not a PDF")))
        << problem.toStdString();
}

} // namespace

#include "sidedocuments_test.moc"
