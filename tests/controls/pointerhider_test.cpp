/*
 * Checks the hiding of a still mouse pointer, seen from outside as a blank override cursor on the
 * application. One test calls hideMouse() directly on a clock it moves by hand, so each condition
 * that prevents hiding is tried without waiting; the other leaves the hider's own timer to do it
 * in real time. The override cursor is shared by the whole application, so each test ends with a
 * mouse movement that gives it back.
 */
#include "controls/pointerhider.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace listra;
using namespace std::chrono_literals;

namespace {

bool pointerBlank()
{
    // Null when no override is set, which counts as not blank.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

// A window with the hider on a clock the test moves; the pointer has just moved over it.
struct StillPointer {
    QWidget window;
    // Built on a reference to `window`, so it is declared after it and destroyed before it.
    PointerHider hider{window};
    std::chrono::milliseconds now{100000};
    std::unique_ptr<QWidget> other;

    StillPointer()
    {
        // The clock reads `now` through `this`, so the object must stay where it was built.
        hider.setClock([this] { return now; });
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mouseMove(&window, QPoint(150, 100));
    }
    // Runs before the members go, so the hider still sees the movement and gives back a hidden
    // cursor. The point differs from the one in the constructor, so there is a movement even if
    // nothing else moved the pointer.
    ~StillPointer() { QTest::mouseMove(&window, QPoint(151, 101)); }
};

TEST(PointerHiderTest, HidesOnlyAfterMoreThanASecondStillOverTheActiveWindow)
{
    const struct {
        const char *what;
        std::chrono::milliseconds still;
        std::function<void(StillPointer &)> meanwhile;
        bool hidden;
    } cases[] = {
        {"still 1.5 s", 1500ms, {}, true},
        {"still exactly 1 s", 1000ms, {}, false},
        {"another window active", 1500ms,
         [](StillPointer &s) {
             s.other = std::make_unique<QWidget>();
             s.other->move(400, 0);
             s.other->show();
             s.other->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(s.other.get()));
         },
         false},
        {"the pointer left the window", 1500ms,
         [](StillPointer &s) { QCoreApplication::sendEvent(s.window.windowHandle(), new QEvent(QEvent::Leave)); },
         false},
        {"a menu is open", 1500ms,
         [](StillPointer &s) {
             auto *menu = new QMenu(&s.window);
             menu->addAction(QStringLiteral("Item"));
             menu->popup(s.window.mapToGlobal(QPoint(10, 10)));
             // On X11 a menu leaves the window active.
             QApplication::setActiveWindow(&s.window);
         },
         false},
        {"a dialog is open", 1500ms,
         [](StillPointer &s) {
             auto *dialog = new QDialog(&s.window);
             dialog->setWindowModality(Qt::WindowModal);
             dialog->show();
         },
         false},
        {"a drag is over the window", 1500ms,
         [](StillPointer &s) {
             // sendEvent() delivers before it returns, so data and event can live on the stack.
             QMimeData data;
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(s.window.windowHandle(), &enter);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StillPointer s;
        s.hider.hideMouse();
        ASSERT_FALSE(pointerBlank()) << "hidden right after a movement";
        if (c.meanwhile)
            c.meanwhile(s);
        // 1500 ms is over the limit of one second; 1000 ms is exactly on it and must not hide.
        s.now += c.still;
        s.hider.hideMouse();
        EXPECT_EQ(pointerBlank(), c.hidden);
        EXPECT_EQ(s.hider.pointerHidden(), c.hidden);
        if (c.hidden) {
            // It comes back with the next movement.
            QTest::mouseMove(&s.window, QPoint(160, 110));
            EXPECT_FALSE(pointerBlank());
        }
        // An open popup would keep the input of the next case; the active one is asked for anew
        // after each close, as popups can be nested.
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "an override cursor was left behind";
}

TEST(PointerHiderTest, TheTimerDoesItByItself)
{
    QWidget window;
    PointerHider hider(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseMove(&window, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([] { return pointerBlank(); }, 4000));
    QTest::mouseMove(&window, QPoint(30, 30));
    EXPECT_FALSE(pointerBlank());
    // Away to another window and back with the keyboard, the pointer standing where it was.
    QWidget other;
    other.move(400, 0);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // No movement came in between, so activating the window again has to be enough to start the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([] { return pointerBlank(); }, 4000));
    QTest::mouseMove(&window, QPoint(40, 40));
}

} // namespace
