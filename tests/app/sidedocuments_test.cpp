// The row of documents under the timeline, in the real window: attaching through the dialog,
// opening (a PDF in Listra's own window, anything else through the desktop, observed with a URL
// handler of the test's), detaching, and what reaches the session file.

#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/pdfwindows.h"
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
#include <QMenu>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace listra;
using listra::test::Window;

namespace {

// What the desktop was asked to open, instead of opening it.
class DesktopStandIn final : public QObject {
    Q_OBJECT
public:
    // Qt keeps URL handlers per scheme for the whole process, so a test only has to hold one of
    // these on its stack for openUrl calls with the two schemes to land in the list. Construct it
    // before the step that may open something.
    DesktopStandIn()
    {
        for (const char *scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Takes both handlers away again. Without this, Qt would keep pointing at a destroyed object
    // and a later test's openUrl would go to it.
    ~DesktopStandIn() override
    {
        for (const char *scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The URLs in the order they were asked for. Nothing empties the list by itself, so a test
    // that checks several steps clears it before each one.
    QList<QUrl> opened;

public slots:
    // Qt finds this slot by the name given to setUrlHandler, so renaming it means changing that
    // string too; the compiler will not notice a mismatch.
    void open(const QUrl &url) { opened.append(url); }
};

// A one-page PDF whose page is red from edge to edge.
void writeRedPage(const QString &path)
{
    QPdfWriter writer(path);
    // Size and margins are set before the painter starts, because width() and height() give the
    // paintable area: only with zero margins does the filled rectangle reach the page's edges.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    // Declared after the writer and therefore destroyed first, which ends the painting and
    // completes the file before the writer goes.
    QPainter painter(&writer);
    painter.fillRect(QRect(QPoint(), QSize(writer.width(), writer.height())), Qt::red);
}

// Each test gets a fresh window with two lessons, the first one current, while the media folder is
// made once and shared. A file that one test leaves there is still present for the next, so new
// tests need names of their own or must allow for leftovers.
class SideDocumentsTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        test::makeTone(media->filePath("Lesson 1.mp3"), 1.5);
        test::makeTone(media->filePath("Lesson 2.mp3"), 1.5);
        writeRedPage(media->filePath("sheet.pdf"));
        // All four hold the same plain text. That is enough for the three that are passed to the
        // desktop by URL, and it makes broken.pdf a file with the right extension and the wrong
        // content.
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
        // The tests use rows 0 and 1 straight away, so setup ends only when both lessons are
        // listed and one of them is current.
        ASSERT_TRUE(test::waitUntil([&] { return w->playlist().items().size() == 2 && w->playlist().currentEntry(); }));
    }
    void TearDown() override { w.reset(); }

    static QUrl file(const char *name) { return QUrl::fromLocalFile(media->filePath(QString::fromLatin1(name))); }
    SideDocumentController &documents() { return w->window.sideDocuments(); }
    // Refers to the view's own list rather than a copy, so a new call shows the row as it is now.
    // Take a button from it again after documents were added or removed.
    const QList<QPushButton *> &buttons() { return w->view().sideDocumentButtons(); }
    // The PDF windows are programs of their own.
    qsizetype pdfWindows() { return w->window.pdfWindows().count(); }
    // Clicks go through the event loop before they reach the commands.
    static void settle() { QTest::qWait(20); }

    std::unique_ptr<Window> w;
};

// Attaches four files through the dialog and clicks each button, then calls the controller
// directly with two documents that the dialog could not have supplied.
TEST_F(SideDocumentsTest, EachDocumentOpensWhereItsTagSays)
{
    DesktopStandIn desktop;
    QTest::mouseClick(w->view().sideStackAddButton(), Qt::LeftButton);
    // The answer is retried until the dialog is up to receive it; the buttons are waited for
    // separately because they follow the answer.
    ASSERT_TRUE(test::waitUntil([&] {
        return w->answerFileDialog(QStringLiteral("addSideDocumentDialog"),
                                   {media->filePath("notes.PDF"), media->filePath("sheet.pdf"),
                                    media->filePath("transcript.txt"), media->filePath("README")});
    }));
    ASSERT_TRUE(test::waitUntil([&] { return buttons().size() == 4; }));

    // The rows stand in the order in which the files were given to the dialog, since button i is
    // compared with row i. Keep the two lists in step.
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
        desktop.opened.clear();
        // PDF windows stay open from one row to the next, so the count is compared with the one
        // before the click: sheet.pdf adds one, and the rows after it must leave that number
        // alone.
        const qsizetype windowsBefore = pdfWindows();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        if (cases[i].inPdfWindow) {
            EXPECT_TRUE(desktop.opened.isEmpty());
            EXPECT_EQ(pdfWindows(), windowsBefore + 1);
        } else {
            // Comparing the whole list also catches a document that is handed over twice by one
            // click.
            EXPECT_EQ(desktop.opened, QList<QUrl>{file(cases[i].name)});
            EXPECT_EQ(pdfWindows(), windowsBefore);
        }
    }

    // What a session file names is opened only when it is a file that is there.
    desktop.opened.clear();
    // Both carry the tag "txt", which would otherwise lead to the desktop. The first fails for not
    // being a local file, the second because no such file exists in the media folder.
    const struct {
        QUrl url;
        const char *message;
    } refused[] = {
        {QUrl(QStringLiteral("https://example.org/transcript.txt")), "not a file on this computer"},
        {file("gone.txt"), "not there any more"},
    };
    for (const auto &document : refused) {
        documents().openSideDocument({document.url, QStringLiteral("txt")});
        EXPECT_TRUE(w->window.statusBar()->currentMessage().contains(QLatin1String(document.message)))
            << w->window.statusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// The same file is attached twice on purpose, with another between: removal goes by file and not
// by button, so it must take the first and third and leave the middle one.
TEST_F(SideDocumentsTest, RemovalAsksAndTakesEveryButtonOfThatFile)
{
    documents().addSideDocument(file("transcript.txt"));
    documents().addSideDocument(file("notes.PDF"));
    documents().addSideDocument(file("transcript.txt"));
    ASSERT_EQ(buttons().size(), 3);
    const PlaylistEntryPtr entry = w->playlist().currentEntry();
    // Attaching marked the untitled session as changed. Resetting the mark here lets the later
    // checks show what the cancelled and the confirmed removal do to it.
    w->playlist().setDirty(false);

    // Alt+click asks; cancelling leaves everything as it was.
    DesktopStandIn desktop;
    // The answer has to be in place before the click, because the prompter gives it as soon as the
    // question is asked.
    w->prompter.setConfirmationAnswer(false);
    QTest::mouseClick(buttons()[0], Qt::LeftButton, Qt::AltModifier);
    settle();
    EXPECT_EQ(w->prompter.lastQuestion(), QStringLiteral("Detach “transcript.txt” from “%1”?").arg(entry->title()));
    EXPECT_EQ(w->prompter.lastConfirmTitle(), QStringLiteral("Detach"));
    EXPECT_EQ(entry->sideDocuments().size(), 3);
    EXPECT_EQ(buttons().size(), 3);
    EXPECT_FALSE(w->playlist().isDirty());
    EXPECT_TRUE(desktop.opened.isEmpty()) << "Alt+click opened the document";

    // The button's menu offers the same removal where Alt+click is the window manager's.
    w->prompter.setConfirmationAnswer(true);
    QAction *remove = buttons()[2]->findChild<QAction *>(QStringLiteral("removeSideDocumentAction"));
    ASSERT_NE(remove, nullptr);
    // findChild only shows that the action belongs to the button; it must also be among the
    // button's actions() for a context menu built from them to offer it.
    ASSERT_TRUE(buttons()[2]->actions().contains(remove));
    remove->trigger();
    settle();
    ASSERT_EQ(entry->sideDocuments().size(), 1);
    EXPECT_EQ(entry->sideDocuments()[0].url, file("notes.PDF"));
    EXPECT_EQ(buttons().size(), 1);
    EXPECT_TRUE(w->playlist().isDirty());
}

// The changed mark tells the two cases apart: an untitled session stays marked after a document is
// attached, while a session with a file is written and so ends up unmarked.
TEST_F(SideDocumentsTest, ANamedSessionIsSavedAtOnceAnUntitledOneOnlyMarkedChanged)
{
    w->playlist().setDirty(false);
    documents().addSideDocument(file("transcript.txt"));
    EXPECT_TRUE(w->playlist().isDirty());
    // Looks at the shared folder, so it holds only as long as no earlier test of this suite has
    // saved a session there.
    EXPECT_TRUE(QDir(media->path()).entryList({QStringLiteral("*.listra")}).isEmpty());

    const QString session = media->filePath("Documents.listra");
    w->run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w->saveAs(session); }));
    // The file can exist before the save has finished, so the wait also asks for the changed mark
    // to be gone. Otherwise the next check could see a mark left from before.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(session) && !w->playlist().isDirty(); }));
    documents().addSideDocument(file("notes.PDF"));
    EXPECT_FALSE(w->playlist().isDirty());
    // Reads the session back from disk, because an unmarked playlist alone would not prove that
    // the second document was written.
    Result<PlaylistPtr> stored = Playlist::load(session);
    ASSERT_TRUE(stored);
    const QList<SideDocument> &kept = (*stored)->items()[0]->sideDocuments();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].url, file("notes.PDF"));
    EXPECT_EQ(kept[1].tag, QStringLiteral("PDF"));
}

TEST_F(SideDocumentsTest, DocumentsGoToTheEntryThatWasCurrentWhenAddWasPressed)
{
    const PlaylistEntryPtr first = w->playlist().currentEntry();
    QTest::mouseClick(w->view().sideStackAddButton(), Qt::LeftButton);
    // The row may change only once the dialog is open; changing it earlier would not test which
    // entry the dialog remembers.
    ASSERT_TRUE(test::waitUntil([&] { return w->window.findChild<QFileDialog *>(QStringLiteral("addSideDocumentDialog")); }));
    // Meanwhile the first lesson ends and the next one becomes current.
    w->window.listening().selectRow(1);
    ASSERT_NE(w->playlist().currentEntry(), first);
    ASSERT_TRUE(w->answerFileDialog(QStringLiteral("addSideDocumentDialog"), {media->filePath("transcript.txt")}));
    settle();
    ASSERT_EQ(first->sideDocuments().size(), 1);
    EXPECT_TRUE(w->playlist().currentEntry()->sideDocuments().isEmpty());
    // The row of buttons belongs to the current entry, which is now the second lesson, so the
    // document just attached to the first adds no button here.
    EXPECT_TRUE(buttons().isEmpty());
}

TEST_F(SideDocumentsTest, APdfOpensInAWindowOfItsOwnThatPassesTheListeningKeysBack)
{
    PdfWindows &windows = w->window.pdfWindows();
    // Both spies are connected before anything is opened, so that a quick report cannot be missed.
    QSignalSpy opened(&windows, &PdfWindows::opened);
    QSignalSpy failed(&windows, &PdfWindows::failed);
    documents().openSideDocument({file("sheet.pdf"), QStringLiteral("pdf")});
    documents().openSideDocument({file("broken.pdf"), QStringLiteral("pdf")});
    // A window counts from the moment it is asked for, before it has reported success or failure,
    // so the damaged file is included.
    EXPECT_EQ(windows.count(), 2);
    // The longer limit leaves time for two separate programs to start and report back.
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1 && failed.size() == 1; }, 20000));
    EXPECT_EQ(opened[0][1].toInt(), 1);
    EXPECT_EQ(failed[0][1].toString(), "it is not a PDF, or it is damaged.");

    // The keys of the Playback menu but Up and Down (which scroll the document) are passed back.
    const QList<QKeySequence> &keys = windows.listeningKeys();
    for (const auto key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_P, Qt::Key_R, Qt::Key_Z, Qt::Key_L,
                           Qt::Key_N, Qt::Key_BracketLeft, Qt::Key_BracketRight})
        EXPECT_TRUE(keys.contains(QKeySequence(key))) << QKeySequence(key).toString().toStdString();
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::SHIFT | Qt::Key_Left)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Left)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Right)));
    EXPECT_FALSE(keys.contains(QKeySequence(Qt::Key_Up)));
    EXPECT_FALSE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W))); // closes the PDF window only

    // Space from a PDF window plays the lesson, and pauses it again, through the transport.
    emit windows.listeningKeyPressed(QKeySequence(Qt::Key_Space));
    EXPECT_EQ(w->window.listening().transport().playerState(), Transport::PlayerState::playing);
    emit windows.listeningKeyPressed(QKeySequence(Qt::Key_Space));
    EXPECT_EQ(w->window.listening().transport().playerState(), Transport::PlayerState::paused);
    // Read while the player is paused, so the time cannot move on before Z stores it and the two
    // values can be compared directly.
    const double before = w->player().time();
    emit windows.listeningKeyPressed(QKeySequence(Qt::Key_Z));
    ASSERT_EQ(w->playlist().currentEntry()->zeros().size(), 1);
    EXPECT_DOUBLE_EQ(w->playlist().currentEntry()->zeros()[0], before);

    // The windows end with Listra's window, whatever they are doing.
    windows.closeAll();
    EXPECT_EQ(windows.count(), 0);
}

TEST_F(SideDocumentsTest, OnlyARegularFileIsOpenedAndAProgramIsShownNotRun)
{
    DesktopStandIn desktop;
    ASSERT_TRUE(QDir(media->path()).mkpath("folder.pdf"));
    const QString pipe = media->filePath("pipe.pdf");
    // mkfifo fails if the name is already taken, so a leftover pipe is removed first.
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // All are tagged "pdf", so the kind of file must be what stops them. Reading the pipe would
    // wait for a writer that never comes, and /dev/zero has no end; both must be recognised before
    // they are read.
    const struct {
        QUrl url;
        const char *tag;
        const char *told;
    } refused[] = {
        {file("folder.pdf"), "pdf", "is a folder, not a document."},
        {file("pipe.pdf"), "pdf", "is not a file (a device or a pipe)"},
        {QUrl::fromLocalFile(QStringLiteral("/dev/zero")), "pdf", "is not a file (a device or a pipe)"},
        {file("gone.pdf"), "pdf", "is not there any more"},
    };
    for (const auto &c : refused) {
        documents().openSideDocument({c.url, QString::fromLatin1(c.tag)});
        // The refusal may be given in the status line or as a message, and either counts.
        EXPECT_TRUE(w->prompter.lastStatus().contains(QLatin1String(c.told)) || w->prompter.told().join(u'\n').contains(QLatin1String(c.told)))
            << c.url.toString().toStdString() << ": " << w->prompter.told().join(u'\n').toStdString();
    }
    EXPECT_EQ(pdfWindows(), 0);

    // A session file may come from anyone: what it attaches as a document is shown, never run.
    QFile launcher(media->filePath("course.desktop"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("[Desktop Entry]\nType=Application\nName=Course\nExec=sh -c 'touch ran'\n");
    launcher.close();
    QFile script(media->filePath("setup.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch ran\n");
    script.close();
    // With its harmless extension, setup.txt is a program only through this permission.
    // course.desktop is left without it, so a launcher must be recognised even when it is not
    // executable.
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    for (const char *name : {"course.desktop", "setup.txt"}) {
        desktop.opened.clear();
        documents().openSideDocument({file(name), QFileInfo(QString::fromLatin1(name)).suffix()});
        settle();
        EXPECT_FALSE(desktop.opened.contains(file(name))) << name << " was handed to the desktop to open";
        // Where no file manager answers (as here), the window says where the file is instead.
        const QString said = w->prompter.lastStatus();
        EXPECT_TRUE(said == QStringLiteral("“%1” is a program or a launcher: it is shown in the file manager instead of being run.")
                                .arg(QString::fromLatin1(name))
                    || said.startsWith(QStringLiteral("No file manager answered: “%1”").arg(QString::fromLatin1(name))))
            << said.toStdString();
    }
}

TEST_F(SideDocumentsTest, TenThousandDocumentsShowAFewButtonsAndTheRestInAMenu)
{
    const PlaylistEntryPtr entry = w->playlist().currentEntry();
    QList<SideDocument> documents;
    // Numbers are padded to five digits, doc-00000.txt to doc-09999.txt, so the names are all
    // different. None of these files exists yet.
    for (int i = 0; i < 10000; ++i)
        documents.append({QUrl::fromLocalFile(media->filePath(QStringLiteral("doc-%1.txt").arg(i, 5, 10, QLatin1Char('0')))),
                          QStringLiteral("txt")});
    entry->setSideDocuments(documents);
    // The list was set on the entry itself, past the controller. Selecting the other lesson and
    // coming back makes the view build its row from the new list.
    w->window.listening().selectRow(1);
    w->window.listening().selectRow(0);
    EXPECT_EQ(buttons().size(), MainViewController::sideDocumentButtonCount);
    QToolButton *more = w->view().moreSideDocumentsButton();
    ASSERT_TRUE(more->isVisible());
    // The number is formatted by the same locale rules as the button's text, so the check does not
    // depend on the thousands separator in use.
    EXPECT_EQ(more->text(), QStringLiteral("+%1 more").arg(QLocale().toString(10000 - MainViewController::sideDocumentButtonCount)));
    // The window stays as wide as it was.
    EXPECT_LT(w->window.minimumSizeHint().width(), 1400);

    // The menu holds the others; one of them opens like a button.
    DesktopStandIn desktop;
    QMenu *menu = more->menu();
    // Stands in for opening the menu, so that its entries can be counted and triggered without a
    // popup on the screen.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 10000 - MainViewController::sideDocumentButtonCount);
    // A document that is not there is refused, so the one about to be opened is created first,
    // empty.
    QFile last(documents.constLast().url.toLocalFile());
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    last.close();
    menu->actions().constLast()->trigger();
    settle();
    EXPECT_EQ(desktop.opened, QList<QUrl>{documents.constLast().url});

    // Saving keeps every one.
    const QString session = media->filePath("Many.listra");
    ASSERT_TRUE(w->playlist().save(session));
    Result<PlaylistPtr> stored = Playlist::load(session);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->items()[0]->sideDocuments().size(), 10000);
}

} // namespace

#include "sidedocuments_test.moc"
