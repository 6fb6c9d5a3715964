/*
 * Checks the view that flashes a command's picture over another widget and fades it out. install()
 * hides the view and puts it on top of its siblings; flash() picks a picture by name, fits it to
 * the parent and starts the fade, at whose end the view hides again. The tests judge the result by
 * the rendered image, the opacity and the state of the fade. One test sets the animation's clock
 * by hand, another lets it run in real time.
 */
#include "controls/notifierview.h"

#include <QImage>
#include <QPropertyAnimation>
#include <QWidget>

#include "tests/support/darkpalette.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace listra;

namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect coveredRect(const QImage &image)
{
    // Starts as a null rectangle, which a union ignores, so the first visible pixel sets the
    // result and an image with none gives back a null rectangle.
    QRect covered;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                covered |= QRect(x, y, 1, 1);
        }
    }
    return covered;
}

TEST(NotifierViewTest, InstallHidesTheViewAboveItsSiblings)
{
    QWidget mainView;
    auto *notifier = new NotifierView(&mainView);
    // Created after the notifier, so it lies above it until install() raises the notifier to the
    // end of the child list.
    auto *laterPanel = new QWidget(&mainView);
    notifier->install();
    EXPECT_TRUE(notifier->isHidden());
    EXPECT_EQ(mainView.children().last(), notifier);
    EXPECT_NE(mainView.children().last(), laterPanel);

    NotifierView alone;
    alone.install(); // without a parent nothing happens
    alone.flash(QStringLiteral("playNotifier"));
    EXPECT_EQ(alone.imageName(), QStringLiteral("playNotifier"));
}

TEST(NotifierViewTest, ThePictureFillsTheCentredSquareOfTheCoveredView)
{
    // The square's side is the shorter edge of the view and the rest is split evenly: 800x500
    // gives side 500 and x = (800 - 500) / 2 = 150; 302x300 leaves one column on either side.
    struct Case {
        QSize view;
        QRect square;
        bool dark = false; // on a dark desktop
    } cases[] = {
        {{800, 500}, {150, 0, 500, 500}},
        {{500, 800}, {0, 150, 500, 500}, true},
        {{302, 300}, {1, 0, 300, 300}},
    };
    for (const Case &c : cases) {
        QWidget mainView;
        if (c.dark)
            mainView.setPalette(test::darkPalette());
        mainView.resize(c.view);
        NotifierView notifier(&mainView);
        notifier.install();
        notifier.flash(QStringLiteral("zeroNotifier"));
        EXPECT_EQ(notifier.geometry(), mainView.rect());
        EXPECT_FALSE(notifier.isHidden());
        EXPECT_EQ(notifier.opacity(), 1.0);
        const QImage picture = notifier.renderedPicture();
        ASSERT_EQ(picture.size(), c.view);
        // Each picture is a disc that touches the edges of its square.
        EXPECT_EQ(coveredRect(picture), c.square) << c.view.width() << "x" << c.view.height();

        // On screen: an opaque panel in the window's colour with the picture on it.
        const QColor window = mainView.palette().color(QPalette::Window);
        const QImage shown = notifier.grab().toImage();
        // The corners lie outside the square in each case, the centre inside the disc.
        EXPECT_EQ(QColor(shown.pixel(0, 0)), window);
        EXPECT_EQ(QColor(shown.pixel(c.view.width() - 1, c.view.height() - 1)), window);
        EXPECT_NE(QColor(shown.pixel(c.square.center())), window);
    }

    // With nothing to cover, the picture keeps its own size.
    QWidget empty;
    empty.resize(0, 0);
    NotifierView notifier(&empty);
    notifier.flash(QStringLiteral("playNotifier"));
    EXPECT_FALSE(notifier.renderedPicture().isNull());
    EXPECT_FALSE(notifier.renderedPicture().size().isEmpty());
}

TEST(NotifierViewTest, EveryCommandPictureExistsAndAnUnknownNameShowsNothing)
{
    for (const char *name : {"playNotifier", "pauseNotifier", "zeroNotifier", "noteNotifier",
                             "skipbackwardNotifier", "8bitdoNotifier"}) {
        EXPECT_TRUE(NotifierView::hasImage(QString::fromLatin1(name))) << name;
    }

    QWidget mainView;
    mainView.resize(200, 100);
    NotifierView notifier(&mainView);
    notifier.install();
    // A null name and a name without its ending count as unknown too.
    for (const QString &name : {QStringLiteral("missingNotifier"), QString(), QStringLiteral("play")}) {
        notifier.flash(name);
        EXPECT_TRUE(notifier.isHidden()) << name.toStdString();
        EXPECT_TRUE(notifier.imageName().isEmpty());
        EXPECT_TRUE(notifier.renderedPicture().isNull());
    }
}

TEST(NotifierViewTest, ASecondFlashRestartsTheFadeWithItsPicture)
{
    QWidget mainView;
    mainView.resize(300, 200);
    NotifierView notifier(&mainView);
    notifier.install();
    QPropertyAnimation *fade = notifier.fadeAnimation();

    notifier.flash(QStringLiteral("playNotifier"));
    const QImage first = notifier.renderedPicture();
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 1000);
    // The fade is linear: 600 of 1000 ms leaves 1 - 0.6 = 0.4.
    fade->setCurrentTime(600);
    EXPECT_NEAR(notifier.opacity(), 0.4, 1e-9);

    notifier.flash(QStringLiteral("pauseNotifier"));
    EXPECT_EQ(notifier.imageName(), QStringLiteral("pauseNotifier"));
    EXPECT_NE(notifier.renderedPicture(), first);
    EXPECT_EQ(notifier.opacity(), 1.0);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_LT(fade->currentTime(), 600);

    // The first fade's end has been cancelled: the second picture stays until its own fade ends.
    fade->setCurrentTime(999);
    EXPECT_FALSE(notifier.isHidden());
    // Reaching the full duration ends the animation, which hides the view and sets the opacity
    // back to 1 for the next flash.
    fade->setCurrentTime(1000);
    EXPECT_TRUE(notifier.isHidden());
    EXPECT_EQ(notifier.opacity(), 1.0);
}

TEST(NotifierViewTest, TheFadeEndsHiddenAndReadyForTheNextFlash)
{
    QWidget mainView;
    mainView.resize(300, 200);
    // isVisible() is true only when the parent is shown as well; the other tests use isHidden(),
    // which depends on the view's own state alone.
    mainView.show();
    NotifierView notifier(&mainView);
    notifier.install();
    notifier.flash(QStringLiteral("noteNotifier"));
    EXPECT_TRUE(notifier.isVisible());
    // Nothing moves the clock here, so the event loop must run the one-second fade; 10 s is only
    // the limit.
    ASSERT_TRUE(test::waitUntil([&] { return notifier.isHidden(); }, 10000));
    EXPECT_EQ(notifier.opacity(), 1.0);

    notifier.flash(QStringLiteral("zeroNotifier"));
    EXPECT_TRUE(notifier.isVisible());
    EXPECT_EQ(notifier.opacity(), 1.0);
}

} // namespace
