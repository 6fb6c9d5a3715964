// The PDF window in this process, with documents it can read.
#include "pdfviewer/pdfwindow.h"
#include "pdfviewer/searchhighlight.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using listra::PdfWindow;

// Pages of one colour each, from edge to edge, with a line of text on them.
void writePages(const QString &path, const QList<QColor> &colours, const QStringList &texts)
{
    // The painter is declared after the writer and so destroyed before it, which ends the
    // painting. The PDF is complete once this function returns, not earlier.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins, width() and height() cover the whole sheet, so the colour reaches the
    // paper's edges. The test that looks for the red page depends on that.
    writer.setPageMargins(QMarginsF());
    // At 72 dots per inch one unit is one point: the text below starts one inch from the left,
    // with its baseline two inches down.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(24);
    painter.setFont(font);
    // The writer starts out on its first page, so a new one is asked for from the second colour
    // on: three colours give three pages. A page without a text in the list gets an empty string
    // from value(i).
    for (qsizetype i = 0; i < colours.size(); ++i) {
        if (i > 0)
            writer.newPage();
        // The colour goes down before the text, which it would otherwise cover.
        painter.fillRect(QRect(QPoint(), QSize(writer.width(), writer.height())), colours[i]);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(72, 144), texts.value(i));
    }
}

class PdfWindowTest : public ::testing::Test {
protected:
    // One directory for the whole suite, there from SetUpTestSuite to TearDownTestSuite. Files a
    // test adds stay until the suite ends, so their names must not clash.
    static inline QTemporaryDir *dir = nullptr;
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        writePages(dir->filePath("three.pdf"), {Qt::red, Qt::white, Qt::white},
                   {"Page one", "The worksheet starts here", "Fill in the worksheet"});
    }
    static void TearDownTestSuite() { delete dir; }
    // What one test leaves in the settings does not reach the next. Within a test they are kept,
    // also from one window to another.
    void SetUp() override { QSettings().clear(); }

    // A window on the file, once it has opened it (or said why not).
    static std::unique_ptr<PdfWindow> open(const QString &name, const QList<QKeySequence> &keys = {})
    {
        auto window = std::make_unique<PdfWindow>(dir->filePath(name), keys);
        // The unique_ptr owns the window. If closing deleted it as well, it would be deleted
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window: hasFocus() is false in one that is not. The
        // checks here are EXPECT because ASSERT returns without a value, which this function
        // cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Opening ends in one of two ways, a document or a notice. A failed opening therefore
        // returns a window too, and callers assert document() before they use it.
        EXPECT_TRUE(listra::test::waitUntil([&] { return window->document() || window->notice().contains("could not"); }));
        return window;
    }
};

TEST_F(PdfWindowTest, ShowsThePageAndTheCountAndPagesWithTheKeyboard)
{
    auto window = open("three.pdf");
    ASSERT_TRUE(window->document());
    EXPECT_EQ(window->document()->pageCount(), 3);
    auto *field = window->findChild<QSpinBox *>("pageField");
    // The field and the label count pages from 1, currentPage() counts from 0.
    EXPECT_EQ(field->value(), 1);
    EXPECT_EQ(window->findChild<QLabel *>("pageCount")->text().trimmed(), "of 3");

    // The rows build on each other, starting at page 0, and each gives the page expected after its
    // key. The third Page Down finds the last page, 2, and must stay there.
    const struct {
        int key;
        int page;
    } keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                {Qt::Key_Home, 0},     {Qt::Key_End, 2}};
    for (const auto &k : keys) {
        QTest::keyClick(window->view(), Qt::Key(k.key));
        EXPECT_EQ(window->currentPage(), k.page) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(field->value(), k.page + 1);
    }
    // A page typed into the field.
    field->setValue(2);
    EXPECT_EQ(window->currentPage(), 1);
}

TEST_F(PdfWindowTest, ZoomsInStepsWithTheKeysAndTheWheelAndFitsTheWidthAgain)
{
    auto window = open("three.pdf");
    ASSERT_TRUE(window->document());
    EXPECT_TRUE(window->fitsWidth());
    // The fitted factor depends on the window's width, so the factors expected below are given
    // relative to it.
    const qreal fitted = window->zoomFactor();
    QTest::keyClick(window->view(), Qt::Key_Plus);
    EXPECT_FALSE(window->fitsWidth());
    EXPECT_NEAR(window->zoomFactor(), fitted * 1.25, 1e-6);
    QTest::keyClick(window->view(), Qt::Key_Minus);
    QTest::keyClick(window->view(), Qt::Key_Minus);
    // Two steps down from fitted * 1.25 give fitted / 1.25, so a step down undoes exactly one step
    // up.
    EXPECT_NEAR(window->zoomFactor(), fitted / 1.25, 1e-6);
    QTest::keyClick(window->view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(window->fitsWidth());

    // Ctrl+wheel zooms; the wheel alone scrolls.
    QWidget *viewport = window->view()->viewport();
    const QPointF middle = viewport->rect().center();
    // A wheel notch is 120 units of angle, so 240 are two notches and must count as two steps:
    // 1.25 * 1.25 = 1.5625.
    QWheelEvent up(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    // sendEvent() returns after the event has been handled, so the zoom can be checked at once.
    QCoreApplication::sendEvent(viewport, &up);
    EXPECT_NEAR(window->zoomFactor(), fitted * 1.25 * 1.25, 1e-6);
    // The box shows whole per cent: a fitted factor of 0.8 becomes 0.8 * 156.25 = 125, shown as
    // 125%.
    EXPECT_EQ(window->findChild<QComboBox *>("zoomBox")->currentText(),
              QStringLiteral("%1%").arg(std::lround(fitted * 156.25)));
    // Never beyond four times the size.
    for (int i = 0; i < 20; ++i)
        window->zoomIn();
    // Twenty steps alone would multiply the size by about 87, so the limit is met on the way. The
    // last step has to land on 4 exactly and not stop at the step below it.
    EXPECT_DOUBLE_EQ(window->zoomFactor(), 4.0);
}

TEST_F(PdfWindowTest, TheMarkedMatchLiesWhereTheViewDrawsItsPage)
{
    auto window = open("three.pdf");
    ASSERT_TRUE(window->document());
    window->resize(600, 700);
    auto *highlight = window->findChild<listra::SearchHighlight *>();
    ASSERT_NE(highlight, nullptr);
    // The first page is red from edge to edge: where the view paints red is where the page is.
    for (bool fit : {true, false}) {
        // The second round leaves the fitted width, so the geometry is checked at a fixed zoom as
        // well.
        if (!fit)
            window->zoomOut();
        QRect red;
        // The view may not have drawn the page yet when it is first grabbed, so new pictures are
        // taken until the red shows.
        ASSERT_TRUE(listra::test::waitUntil([&] {
            const QImage shot = window->view()->viewport()->grab().toImage();
            // Each attempt starts from an empty rectangle. Otherwise red from an earlier picture,
            // perhaps drawn at another zoom, would be united with this one.
            red = QRect();
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The limits leave room for slightly blended pixels, while white fails on
                    // green and blue. The black text leaves holes in the red but does not change
                    // its bounding rectangle.
                    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                        red |= QRect(x, y, 1, 1);
                }
            // A few red pixels are not enough: the page has to be there in a plausible width.
            return red.width() > 100;
        }));
        const QRect page = highlight->pageGeometry(0);
        EXPECT_NEAR(page.left(), red.left(), 1) << "fit " << fit;
        EXPECT_NEAR(page.right(), red.right(), 1) << "fit " << fit;
        // Every second row is looked at, so the red may seem to start one row late, hence the
        // wider tolerance. The bottom is not compared: an A4 page fitted to a window 600 wide is
        // some 800 high and runs out of the view.
        EXPECT_NEAR(page.top(), red.top(), 2) << "fit " << fit;
    }
}

TEST_F(PdfWindowTest, FindsTextWithCtrlFAndGoesFromMatchToMatch)
{
    auto window = open("three.pdf");
    ASSERT_TRUE(window->document());
    auto *field = window->findChild<QLineEdit *>("searchField");
    QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "WORKSHEET"); // case does not matter
    QTest::keyClick(field, Qt::Key_Return);
    // The word is on the second and third pages, once on each, so match 0 is on page 1 and match 1
    // on page 2. The results arrive while the event loop runs, hence the wait.
    ASSERT_TRUE(listra::test::waitUntil([&] { return window->searchResultCount() == 2; }));
    EXPECT_EQ(window->searchResultIndex(), 0);
    EXPECT_EQ(window->currentPage(), 1);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(window->searchResultIndex(), 1);
    EXPECT_EQ(window->currentPage(), 2);
    QTest::keyClick(field, Qt::Key_Return); // round again
    EXPECT_EQ(window->searchResultIndex(), 0);
    // Shift goes backwards, and from the first match round to the last.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(window->searchResultIndex(), 1);
    EXPECT_EQ(window->findChild<QLabel *>("searchCount")->text().trimmed(), "2 of 2");

    window->find(QStringLiteral("nowhere"));
    // The label is waited for and not a count of zero, which would not show that the search has
    // ended.
    ASSERT_TRUE(listra::test::waitUntil([&] {
        return window->findChild<QLabel *>("searchCount")->text().trimmed() == "No match";
    }));
    // Escape closes the find bar and gives the keys back to the pages.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(window->view()->hasFocus());
}

TEST_F(PdfWindowTest, TheListeningKeysArePassedOnExceptWhileTyping)
{
    // The keys are pressed below in this order, so signal i can be compared with keys[i].
    const QList<QKeySequence> keys = {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Left),
                                      QKeySequence(Qt::CTRL | Qt::Key_Left), QKeySequence(Qt::Key_N),
                                      QKeySequence(Qt::Key_BracketRight)};
    auto window = open("three.pdf", keys);
    ASSERT_TRUE(window->document());
    QSignalSpy passed(window.get(), &PdfWindow::listeningKey);
    QTest::keyClick(window->view(), Qt::Key_Space);
    QTest::keyClick(window->view(), Qt::Key_Left);
    QTest::keyClick(window->view(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(window->view(), Qt::Key_N);
    QTest::keyClick(window->view(), Qt::Key_BracketRight);
    // Page Down is not in the list, so six key presses give five signals.
    QTest::keyClick(window->view(), Qt::Key_PageDown); // the window's own
    // This must stop the test when it fails, since the loop below indexes the signals.
    ASSERT_EQ(passed.size(), 5);
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_EQ(passed[i][0].value<QKeySequence>(), keys[i]);

    auto *field = window->findChild<QLineEdit *>("searchField");
    QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
    // Both N and Space are listening keys, and so is Left below. In the field they have to edit
    // the text, and the count of signals stays at five.
    QTest::keyClicks(field, "n n");
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(passed.size(), 5);
    EXPECT_EQ(field->text(), "n n");

    // Ctrl+W closes this window only.
    QPointer<PdfWindow> closing(window.release());
    // open() had switched this off for the unique_ptr, which has let go of the window. Now the
    // window deletes itself when closed, and the QPointer turns null.
    closing->setAttribute(Qt::WA_DeleteOnClose);
    QTest::keyClick(closing->view(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(listra::test::waitUntil([&] { return closing.isNull(); }));
}

TEST_F(PdfWindowTest, WhatIsNotAPdfFileSaysWhyInsteadOfPages)
{
    // The name ends in .pdf, so the content alone gives this file away.
    QFile text(dir->filePath("notes.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a PDF\n");
    text.close();
    ASSERT_TRUE(QDir(dir->path()).mkpath("folder.pdf"));
    // Opening a pipe for reading blocks until somebody writes to it, and here nobody does. The
    // mode lets the owner read it, so missing permission is not the reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir->filePath("pipe.pdf")).constData(), 0600), 0);
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {dir->filePath("notes.pdf"), "it is not a PDF, or it is damaged."},
        {dir->filePath("folder.pdf"), "it is a folder."},
        {dir->filePath("pipe.pdf"), "it is not a file (a device or a pipe)."},
        {QStringLiteral("/dev/zero"), "it is not a file (a device or a pipe)."},
        {dir->filePath("gone.pdf"), "the file is not there."},
    };
    for (const auto &c : cases) {
        PdfWindow window(c.path, {QKeySequence(Qt::Key_Space)});
        // The spy is in place before the event loop runs, so an early failure is recorded too.
        QSignalSpy failed(&window, &PdfWindow::failed);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(listra::test::waitUntil([&] { return !failed.isEmpty(); })) << c.path.toStdString();
        EXPECT_EQ(failed[0][0].toString(), QLatin1String(c.reason));
        EXPECT_TRUE(window.notice().startsWith("This PDF could not be read.")) << window.notice().toStdString();
        EXPECT_FALSE(window.document());
        // The listening goes on from a window without pages too.
        QSignalSpy passed(&window, &PdfWindow::listeningKey);
        // The key goes to whichever widget has the focus, as a real one would. That needs the
        // active window waited for above; without one, focusWidget() may be null.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(passed.size(), 1) << c.path.toStdString();
    }
}

TEST_F(PdfWindowTest, TheWindowFitsTheScreenAndComesBackWhereItWasLeft)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QRect left;
    {
        auto window = open("three.pdf");
        // The frame geometry includes the title bar and borders, which have to fit as well.
        EXPECT_TRUE(available.contains(window->frameGeometry())) << window->frameGeometry().height();
        EXPECT_LT(window->width(), window->height());
        // This size is wider than high, unlike the first window's just above, so the second window
        // cannot match it by its default.
        window->setGeometry(available.left() + 40, available.top() + 30, 400, 380);
        // The window system may move the window a little later, so its position is read once it
        // has arrived.
        ASSERT_TRUE(listra::test::waitUntil([&] { return window->geometry().topLeft() == available.topLeft() + QPoint(40, 30); }));
        left = window->geometry();
        window->close();
    }
    auto again = open("three.pdf");
    EXPECT_EQ(again->geometry(), left);
}

} // namespace
