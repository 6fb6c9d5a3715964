#include "app/playlisttablemodel.h"
#include "tests/app/tabletesthost.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "waveform/waveformview.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// Runs before main() creates the application: the test's windows go to the X server of the
// test services, where a drag reads real pointer events (and a drop goes where the window system
// finds it). Without it the test is skipped, and the
// application must still start, so it then stays offscreen.
const bool onTestDisplay = [] {
    const QByteArray display = qgetenv("LISTRA_TEST_DISPLAY");
    if (display.isEmpty())
        return false;
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// The pointer of the X server, moved and pressed as a user would (XTest, defined below).
class FakePointer {
public:
    FakePointer();
    ~FakePointer();
    FakePointer(const FakePointer &) = delete;
    FakePointer &operator=(const FakePointer &) = delete;
    [[nodiscard]] bool isOpen() const { return _display != nullptr; }
    void moveTo(QPoint global);
    void setButtonDown(bool down);
    // Presses at `from`, moves to `to` in steps and lets go there; true once the button is up.
    // QDrag::exec runs its own event loop once a drag starts, so the gesture is played from a
    // timer that keeps firing inside that loop.
    [[nodiscard]] bool drag(QPoint from, QPoint to, int steps);

private:
    void *_display = nullptr;
};

} // namespace

TEST(TableDrag, RowsDraggedWithTheMouseAreMovedInsteadOfRemoved)
{
    if (!onTestDisplay)
        GTEST_SKIP() << "LISTRA_TEST_DISPLAY is not set";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    FakePointer pointer;
    ASSERT_TRUE(pointer.isOpen());

    test::TableTestHost host;
    auto *layout = new QVBoxLayout(&host.mainWindow);
    layout->addWidget(&host.view);
    // Away from the corner where other tests' windows appear, and on top of them.
    host.mainWindow.setGeometry(760, 520, 600, 320);
    host.setEntries({"/a/A.mp3", "/a/B.mp3", "/a/C.mp3", "/a/D.mp3"});
    host.table.setUpTable();
    host.mainWindow.show();
    host.mainWindow.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    host.view.selectionModel()->select(QItemSelection(host.table.model().index(0, 0), host.table.model().index(1, 5)),
                                       QItemSelectionModel::ClearAndSelect);

    PlaylistTableView &view = host.view;
    const int x = view.viewport()->width() / 3;
    const QPoint start = view.viewport()->mapToGlobal(QPoint(x, view.rowViewportPosition(0) + view.rowHeight(0) / 2));
    // Just below the top edge of row 3: between rows 2 and 3.
    const QPoint end = view.viewport()->mapToGlobal(QPoint(x, view.rowViewportPosition(3) + 1));

    ASSERT_TRUE(pointer.drag(start, end, 24));
    EXPECT_TRUE(test::waitUntil([&] { return host.titles() == QStringList{"C", "A", "B", "D"}; }, 5000))
        << host.titles().join(',').toStdString();
    QTest::qWait(200); // whatever the drag does after the drop has happened by now

    EXPECT_EQ(host.titles(), (QStringList{"C", "A", "B", "D"})) << "every entry once, in the moved order";
    EXPECT_EQ(host.table.model().rowCount(), 4);
    EXPECT_EQ(host.currentTitle(), "A");
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{1});
}

namespace {

// Where a file manager's drag starts: a press on it drags the file.
class FileSource final : public QWidget {
public:
    explicit FileSource(QUrl file) : _file(std::move(file)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *files = new QMimeData;
        files->setUrls({_file});
        auto *drag = new QDrag(this);
        drag->setMimeData(files);
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl _file;
};

} // namespace

TEST(WindowDrop, AFileDraggedOntoTheWaveformJoinsTheSession)
{
    if (!onTestDisplay)
        GTEST_SKIP() << "LISTRA_TEST_DISPLAY is not set";
    FakePointer pointer;
    ASSERT_TRUE(pointer.isOpen());
    test::startWithoutStateOrSettings();
    QTemporaryDir media;
    const QString lesson = test::makeTone(media.filePath("Lesson 1.mp3"), 1.0);

    test::Window w;
    w.window.setGeometry(300, 80, 1000, 700);
    w.window.raise();
    FileSource source(QUrl::fromLocalFile(lesson));
    source.setGeometry(1400, 100, 120, 120);
    source.show();
    source.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

    const QPoint start = source.mapToGlobal(source.rect().center());
    WaveformView *waveform = w.view().waveformView();
    const QPoint end = waveform->mapToGlobal(waveform->rect().center());
    // The press on the source starts the drag at once.
    ASSERT_TRUE(pointer.drag(start, end, 30));
    ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 1 && w.playlist().currentEntry(); }, 8000));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 1"));
}

namespace {

bool FakePointer::drag(QPoint from, QPoint to, int steps)
{
    moveTo(from);
    if (!test::waitUntil([&] { return QCursor::pos() == from; }))
        return false;
    // A few still ticks after the press and before the release, as a hand gives them.
    constexpr int still = 4;
    int tick = 0;
    bool released = false;
    QTimer gesture;
    gesture.setInterval(25);
    QObject::connect(&gesture, &QTimer::timeout, [&] {
        ++tick;
        const int step = tick - still;
        if (step > 0 && step <= steps) {
            moveTo(from + (to - from) * step / steps);
        } else if (step == steps + still) {
            setButtonDown(false);
            released = true;
            gesture.stop();
        }
    });
    gesture.start();
    setButtonDown(true);
    return test::waitUntil([&] { return released; }, 10000);
}

} // namespace

// Xlib defines macros (Status, None, Bool, ...) that clash with names above, so it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

FakePointer::FakePointer() : _display(XOpenDisplay(nullptr)) {}

FakePointer::~FakePointer()
{
    if (_display)
        XCloseDisplay(static_cast<Display *>(_display));
}

void FakePointer::moveTo(QPoint global)
{
    auto *display = static_cast<Display *>(_display);
    XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
    XFlush(display);
}

void FakePointer::setButtonDown(bool down)
{
    auto *display = static_cast<Display *>(_display);
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
}

} // namespace
