/*
 * Sends mouse events to a time slider and checks the player's position, the entry's zeros and
 * notes, the marker lists and the painted pixels. Markers are not widgets, so gestures on them are
 * translated into slider coordinates and delivered to the slider. The suite shares one generated
 * four-second tone, which each test loads into a player of its own. Tests put zeros and notes on
 * the entry before calling setEntry(), because that call builds the markers; it also sets the
 * value back to 0.
 */
#include "model/fileio.h"
#include "model/textnoteset.h"
#include "playback/playermanagerav.h"
#include "playback/scrubber.h"
#include "tests/support/darkpalette.h"
#include "tests/support/testsupport.h"
#include "views/accentcolor.h"
#include "views/notebutton.h"
#include "views/timeslider.h"
#include "views/zerobutton.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace listra;

namespace {

// A slider 220 wide has a track of 200 between its two 10-point margins; midY is 15.
constexpr int sliderWidth = 220;
constexpr int sliderHeight = 30;

// Delivers the event synchronously, so its effects can be checked on return. As Qt has it, a move
// names no button of its own and shows the left one through `held`, while a release names the left
// button and holds none. The window position also serves as the global one.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF local, Qt::MouseButtons held)
{
    const QPointF scene = widget->mapTo(widget->window(), local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, scene, scene, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, QPointF local) { sendMouse(widget, QEvent::MouseButtonPress, local, Qt::LeftButton); }
void drag(QWidget *widget, QPointF local) { sendMouse(widget, QEvent::MouseMove, local, Qt::LeftButton); }
void release(QWidget *widget, QPointF local) { sendMouse(widget, QEvent::MouseButtonRelease, local, Qt::NoButton); }

// A marker is no widget: the pointer reaches it through its slider, at the marker's place.
// `local` is in the marker's own coordinates.
QPointF onSlider(const TimeSliderButton *marker, QPointF local)
{
    // The corner is converted to floating point first, so that the half points of a marker's
    // centre survive.
    return QPointF(marker->geometry().topLeft()) + local;
}
void press(const TimeSliderButton *marker, QPointF local) { press(marker->timeSlider(), onSlider(marker, local)); }
void drag(const TimeSliderButton *marker, QPointF local) { drag(marker->timeSlider(), onSlider(marker, local)); }
// The slider and the position are both read from the marker before the event goes out, so the
// release may remove the marker.
void release(const TimeSliderButton *marker, QPointF local) { release(marker->timeSlider(), onSlider(marker, local)); }
// The slider's lists hold shared pointers, which do not turn into raw ones by themselves; these
// overloads unwrap them for zero and note markers alike.
template <typename Marker>
void press(const std::shared_ptr<Marker> &marker, QPointF local) { press(marker.get(), local); }
template <typename Marker>
void drag(const std::shared_ptr<Marker> &marker, QPointF local) { drag(marker.get(), local); }
template <typename Marker>
void release(const std::shared_ptr<Marker> &marker, QPointF local) { release(marker.get(), local); }

// QRectF puts the centre of a 17 x 17 marker at 8.5; QRect::center() would round it to 8.
QPointF centreOf(const TimeSliderButton *marker)
{
    return QRectF(marker->rect()).center();
}
template <typename Marker>
QPointF centreOf(const std::shared_ptr<Marker> &marker)
{
    return centreOf(marker.get());
}

QList<double> notesTimes(TextNoteSet &set)
{
    QList<double> times;
    for (const TextNotePtr &note : set.notes())
        times.append(note->time);
    return times;
}

// Each test gets a fresh entry, player and slider around the shared tone. The entry is not shown
// yet after SetUp(), so a test can still prepare its zeros and notes.
class TimeSliderTest : public ::testing::Test {
protected:
    // Held by pointer so that the folder and the files in it are deleted with the suite, rather
    // than when the process ends.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString tone;
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        tone = test::makeTone(dir->filePath("tone.wav"), 4.0);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        // A fatal failure in SetUp() skips the test body, so no test runs without the tone or with
        // a wrong length.
        ASSERT_FALSE(tone.isEmpty());
        entry = PlaylistEntry::create(QUrl::fromLocalFile(tone));
        ASSERT_TRUE(entry);
        ASSERT_NEAR(entry->duration().value_or(0), 4.0, 0.01);
        player.loadEntry(entry);
        slider.resize(sliderWidth, sliderHeight);
        slider.setPlayer(&player);
        slider.setDisplayRefresher([this] { ++refreshes; });
        slider.show();
    }

    // An entry for a file that is never opened, of the given length (none: unknown).
    PlaylistEntryPtr entryOfLength(std::optional<double> seconds)
    {
        // The path lies in the temporary folder but no file is made there; the slider has to work
        // from the cached length.
        auto made = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(dir->filePath("absent.mp3")));
        made->setCachedDuration(seconds);
        return made;
    }

    // The inverse of timeForPointerX(): with a length of 4 s, 2 s is at x = 110. It divides by
    // maxValue(), so an entry of positive length must be shown first.
    double trackX(double seconds) const { return 10.0 + seconds / slider.maxValue() * 200.0; }

    PlaylistEntryPtr entry;
    PlayerManagerAV player;
    TimeSlider slider;
    // Counts the calls of the display refresher; tests compare it to tell a rebuild from a smaller
    // change.
    int refreshes = 0;
};

TEST_F(TimeSliderTest, MarkersAreCentredOnTheirTimeWithTheTimeAsToolTip)
{
    struct Row {
        std::optional<double> duration;
        double zero;
        double centreX;
        const char *toolTip;
    };
    // Centres follow from the track: 75 of 100 s is 10 + 0.75 x 200 = 160, and 12.5 s is 35.
    const std::vector<Row> rows = {
        {100.0, 75.0, 160.0, "75.00"},
        {100.0, 12.5, 35.0, "12.50"},
        {100.0, 0.0, 10.0, "0.00"},
        // Lengths of 0.001 s or less and unknown ones put everything at x = 0, not at the track's start.
        {0.001, 0.0005, 0.0, "0.00"},
        {std::nullopt, 5.0, 0.0, "5.00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.toolTip);
        PlaylistEntryPtr shown = entryOfLength(row.duration);
        shown->setZeros({row.zero});
        shown->noteSet().addNote(row.zero, QStringLiteral("a note"));
        slider.setEntry(shown);

        EXPECT_DOUBLE_EQ(slider.maxValue(), row.duration.value_or(0.0));
        ASSERT_EQ(slider.zeroButtons().size(), 1);
        ASSERT_EQ(slider.noteButtons().size(), 1);
        for (const TimeSliderButton *marker : {static_cast<TimeSliderButton *>(slider.zeroButtons()[0].get()),
                                               static_cast<TimeSliderButton *>(slider.noteButtons()[0].get())}) {
            const QRect frame = marker->geometry();
            EXPECT_EQ(frame.size(), QSize(17, 17));
            // Frames have whole coordinates but the centre sits at 8.5, so it can be half a point
            // off: a centre at 160 needs x = 151.5, which becomes 151 or 152.
            EXPECT_LE(std::abs(frame.x() + 8.5 - row.centreX), 0.5) << frame.x();
            EXPECT_LE(std::abs(frame.y() + 8.5 - 15.0), 0.5) << frame.y();
        }
        EXPECT_EQ(slider.zeroButtons()[0]->toolTip(), QString::fromLatin1(row.toolTip));
        // A note marker shows its text; the time is the tool tip of zero markers.
        EXPECT_EQ(slider.noteButtons()[0]->toolTip(), QStringLiteral("a note"));
    }
}

TEST_F(TimeSliderTest, SetEntryRebuildsMarkersAndResetsRangeAndValue)
{
    entry->setZeros({1.0, 3.0});
    slider.setEntry(entry);
    EXPECT_EQ(refreshes, 1);
    slider.setDoubleValue(2.0);
    // Holding the old marker keeps its address from being reused, so the later inequality really
    // means a new object.
    const ZeroButtonPtr before = slider.zeroButtons()[0];

    slider.setEntry(entry);
    EXPECT_EQ(refreshes, 2);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
    ASSERT_EQ(slider.zeroButtons().size(), 2);
    EXPECT_NE(slider.zeroButtons()[0], before);
    EXPECT_FALSE(before->isVisible());

    // Without an entry nothing is left and the displays are not refreshed.
    slider.setEntry(nullptr);
    EXPECT_EQ(slider.entry(), nullptr);
    EXPECT_TRUE(slider.zeroButtons().isEmpty());
    EXPECT_TRUE(slider.noteButtons().isEmpty());
    EXPECT_DOUBLE_EQ(slider.maxValue(), 0.0);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(TimeSliderTest, APressPositionsThePlayerUnderThePointer)
{
    // Times are for a length of exactly 4 s: x = 60.5 gives 50.5 / 200 x 4 = 1.01, and x = 4 gives
    // -0.12, which becomes 0.
    struct Row {
        double x;
        double time;
    };
    // The left margin gives a time before 0, which the player turns into 0.
    const std::vector<Row> rows = {{110.0, 2.0}, {60.5, 1.01}, {10.0, 0.0}, {4.0, 0.0}, {0.0, 0.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.x);
        slider.setEntry(entry);
        // Starting from 3.0, which no row expects, shows that the press itself moved the player.
        player.setTime(3.0);
        EXPECT_NEAR(slider.timeForPointerX(row.x), slider.maxValue() * (row.x - 10.0) / 200.0, 1e-12);
        press(&slider, {row.x, 15.0});
        // The tone may differ from 4 s by up to 0.01, so the expected time is scaled to the real
        // length.
        EXPECT_NEAR(player.time(), row.time * slider.maxValue() / 4.0, 1e-9);
    }
}

TEST_F(TimeSliderTest, ADragScrubsUntilTheRelease)
{
    std::shared_ptr<Scrubber> scrubber = Scrubber::create(&player, QUrl::fromLocalFile(tone), [] { return 0.5f; });
    // The slider asks this function for the scrubber and gets a plain pointer; the test keeps the
    // ownership.
    slider.setScrubberSource([&] { return scrubber.get(); });
    slider.setEntry(entry);

    press(&slider, {110.0, 15.0});
    EXPECT_NEAR(player.time(), slider.timeForPointerX(110.0), 1e-9);
    // A press alone just seeks. Scrubbing starts with the first move and ends with the release,
    // which seeks once more to its own place.
    EXPECT_FALSE(scrubber->scrubbing());
    drag(&slider, {60.0, 15.0});
    EXPECT_NEAR(player.time(), slider.timeForPointerX(60.0), 1e-9);
    EXPECT_TRUE(scrubber->scrubbing());
    release(&slider, {160.0, 15.0});
    EXPECT_FALSE(scrubber->scrubbing());
    EXPECT_NEAR(player.time(), slider.timeForPointerX(160.0), 1e-9);

    // Without a player only the scrubbing follows the pointer; without a scrubber nothing scrubs.
    slider.setPlayer(nullptr);
    // No press comes first: a move with the button held is enough to start scrubbing.
    drag(&slider, {30.0, 15.0});
    EXPECT_TRUE(scrubber->scrubbing());
    release(&slider, {30.0, 15.0});
    EXPECT_FALSE(scrubber->scrubbing());
    // The player stays where the last release before its removal put it.
    EXPECT_NEAR(player.time(), slider.timeForPointerX(160.0), 1e-9);
    slider.setScrubberSource([] { return nullptr; });
    slider.setPlayer(&player);
    drag(&slider, {60.0, 15.0});
    release(&slider, {60.0, 15.0});
    EXPECT_NEAR(player.time(), slider.timeForPointerX(60.0), 1e-9);
}

TEST_F(TimeSliderTest, AZeroMarkerReleasedMoreThanTwentyPointsAwayIsRemovedElseItSeeks)
{
    struct Row {
        const char *name;
        std::vector<QPointF> moves; // offsets from the press
        QPointF releaseAt;
        bool removed;
    };
    // The limit itself does not remove, hence the pairs at 20 and 20.01. The place of the release
    // decides, not the farthest point reached: going 30 away and returning to 5 counts as a click.
    const std::vector<Row> rows = {
        {"click", {}, {0, 0}, false},
        {"exactly 20 right", {{20.0, 0}}, {20.0, 0}, false},
        {"exactly 20 up", {{0, -20.0}}, {0, -20.0}, false},
        {"20.01 right", {{20.01, 0}}, {20.01, 0}, true},
        {"20.01 down, a little left", {{-3.0, 20.01}}, {-3.0, 20.01}, true},
        {"away and back", {{30.0, 0}, {5.0, 0}}, {5.0, 0}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that remove a marker change the entry, so the zeros are set anew for each.
        entry->setZeros({1.0, 3.0});
        slider.setEntry(entry);
        // Differs from the marker's 3.0, so a seek can be told from a gesture that leaves the
        // player alone.
        player.setTime(0.5);
        const ZeroButtonPtr marker = slider.zeroButtons()[1];
        const QPointF start = centreOf(marker);
        const QRect frame = marker->geometry();

        press(marker, start);
        for (const QPointF &move : row.moves) {
            drag(marker, start + move);
            const bool away = std::max(std::abs(move.x()), std::abs(move.y())) > 20.0;
            EXPECT_EQ(marker->shownImage(), away ? marker->removeImage() : marker->normalImage());
            // A drag changes the marker's picture but never its place.
            EXPECT_EQ(marker->geometry(), frame);
        }
        release(marker, start + row.releaseAt);

        if (row.removed) {
            EXPECT_EQ(entry->zeros(), QList<double>({1.0}));
            ASSERT_EQ(slider.zeroButtons().size(), 1);
            EXPECT_DOUBLE_EQ(slider.zeroButtons()[0]->time(), 1.0);
            // Neither the press nor the removal has moved the player.
            EXPECT_DOUBLE_EQ(player.time(), 0.5);
        } else {
            EXPECT_EQ(entry->zeros(), QList<double>({1.0, 3.0}));
            EXPECT_EQ(slider.zeroButtons()[1], marker);
            EXPECT_EQ(marker->shownImage(), marker->normalImage());
            EXPECT_DOUBLE_EQ(player.time(), 3.0);
        }
    }
    // If the named images were missing, the comparisons above could hold with null on both sides.
    ASSERT_NE(TimeSliderButton::namedImage(QStringLiteral("zed")), nullptr);
    ASSERT_NE(TimeSliderButton::namedImage(QStringLiteral("remove")), nullptr);
}

TEST_F(TimeSliderTest, RemovingOneOfTwoEqualZerosRemovesOnlyTheFirstAndRebuilds)
{
    entry->setZeros({1.0, 2.0, 2.0, 3.0});
    slider.setEntry(entry);
    // A raw and a weak pointer are used so that the test does not itself keep the marker alive.
    ZeroButton *second = slider.zeroButtons()[2].get();
    const std::weak_ptr<ZeroButton> gone = slider.zeroButtons()[2];
    press(second, centreOf(second));
    release(second, centreOf(second) + QPointF(0, 30.0));

    EXPECT_EQ(entry->zeros(), QList<double>({1.0, 2.0, 3.0}));
    ASSERT_EQ(slider.zeroButtons().size(), 3);
    EXPECT_DOUBLE_EQ(slider.zeroButtons()[1]->time(), 2.0);
    // One refresh comes from setEntry(), the other from the rebuild after the removal.
    EXPECT_EQ(refreshes, 2);

    // The released marker is deleted once its event is over, not inside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.expired());

    // A marker that is no longer shown removes nothing.
    slider.removeZeroButton(slider.zeroButtons()[0].get());
    EXPECT_EQ(entry->zeros(), QList<double>({2.0, 3.0}));
    // Its time equals that of a zero still in the entry, so this shows that the slider looks for
    // the marker itself and not for a matching time.
    ZeroButton stale(&slider, QStringLiteral("zed"), 3.0, QRect(0, 0, 17, 17));
    slider.removeZeroButton(&stale);
    EXPECT_EQ(entry->zeros(), QList<double>({2.0, 3.0}));
}

TEST_F(TimeSliderTest, RemovingTheSecondOfThreeNotesKeepsTheOtherMarkersInPlace)
{
    // Three notes as read from the notes file, so that the set starts unaltered.
    const QString notesPath = TextNoteSet::textURLFor(entry->url()).toLocalFile();
    // The notes file starts with the path of the sound file, followed by one line per note with
    // its time and text. It has to exist before noteSet() is called.
    ASSERT_TRUE(writeWholeFileAtomically(notesPath, (tone + "\n 0:01 a\n 0:02 b\n 0:03 c\n").toUtf8()));
    TextNoteSet &notes = entry->noteSet();
    // The set has been read by now. Other tests make entries for the same tone and would pick up
    // these notes if the file stayed.
    QFile::remove(notesPath);
    ASSERT_EQ(notesTimes(notes), QList<double>({1.0, 2.0, 3.0}));
    ASSERT_FALSE(notes.isAltered());
    slider.setEntry(entry);
    const QList<NoteButtonPtr> markers = slider.noteButtons();
    const QRect firstFrame = markers[0]->geometry();
    const QRect thirdFrame = markers[2]->geometry();

    press(markers[1], centreOf(markers[1]));
    drag(markers[1], centreOf(markers[1]) + QPointF(25.0, 0));
    EXPECT_EQ(markers[1]->shownImage(), markers[1]->removeImage());
    release(markers[1], centreOf(markers[1]) + QPointF(25.0, 0));

    EXPECT_EQ(notesTimes(notes), QList<double>({1.0, 3.0}));
    EXPECT_TRUE(notes.isAltered());
    // The remaining markers are the same objects as before: removing a note drops one marker,
    // while removing a zero rebuilds them all.
    EXPECT_EQ(slider.noteButtons(), QList<NoteButtonPtr>({markers[0], markers[2]}));
    EXPECT_EQ(markers[0]->geometry(), firstFrame);
    EXPECT_EQ(markers[2]->geometry(), thirdFrame);
    // The single refresh is the one from setEntry(); removing a note adds none.
    EXPECT_EQ(refreshes, 1);

    // A note added since the markers were built must not make a removal take the wrong note.
    notes.addNote(2.5, QStringLiteral("new"));
    // The markers left stand for 1.0 and 3.0, but the set now holds 1.0, 2.5 and 3.0. Taking the
    // marker's position in the list as the note's would remove 2.5 instead of 3.0.
    press(markers[2], centreOf(markers[2]));
    release(markers[2], centreOf(markers[2]) + QPointF(0, 21.0));
    EXPECT_EQ(notesTimes(notes), QList<double>({1.0, 2.5}));
}

TEST_F(TimeSliderTest, ANoteMarkerClickSeeksToItsNote)
{
    entry->noteSet().addNote(2.5, QStringLiteral("bridge"));
    slider.setEntry(entry);
    NoteButton *marker = slider.noteButtons()[0].get();
    // A note looks like a note; only a marker dragged away shows what its release will do.
    ASSERT_NE(marker->normalImage(), nullptr);
    EXPECT_EQ(marker->normalImage(), TimeSliderButton::namedImage(QStringLiteral("note")));
    EXPECT_NE(marker->normalImage(), marker->removeImage());
    press(marker, centreOf(marker));
    // Each axis is measured by itself: 20 right and 20 down is about 28 along the diagonal, yet
    // still counts as a click.
    release(marker, centreOf(marker) + QPointF(20.0, 20.0));
    EXPECT_DOUBLE_EQ(player.time(), 2.5);
    EXPECT_EQ(entry->noteSet().notes().size(), 1);

    // Without a note a click does nothing. (A marker the slider does not show gets the gesture
    // straight away.)
    NoteButton bare(&slider, QStringLiteral("note"), 1.0, QRect(0, 0, 17, 17));
    // This marker was built with a time of 1.0 but has no note; the player staying at 2.5 shows
    // that a click needs the note.
    bare.press({8.0, 8.0});
    bare.release({8.0, 8.0});
    EXPECT_DOUBLE_EQ(player.time(), 2.5);
}

TEST_F(TimeSliderTest, ThirtyThousandMarkersShowAtOnceAndThePointerFindsTheTopmost)
{
    // One widget per marker overflowed Qt's stack at 30,000 and the window crashed at each start.
    QList<double> zeros;
    // The zeros lie 200 / 30000, or about 0.007 points, apart, so some 2,500 markers of 17 points
    // overlap at each place.
    for (int i = 0; i < 30000; ++i)
        zeros.append(4.0 * i / 30000);
    entry->setZeros(zeros);
    entry->noteSet().addNote(2.0, QStringLiteral("over the zeros"));
    slider.setEntry(entry);
    ASSERT_EQ(slider.zeroButtons().size(), 30000);
    const QImage image = slider.grab().toImage();
    // An entry of the same length without markers gives the picture to compare with. The full
    // entry is shown again afterwards, as the rest of the test needs its markers.
    slider.setEntry(entryOfLength(4.0));
    const QImage bare = slider.grab().toImage();
    slider.setEntry(entry);
    // The markers are painted, above the base line, all along the track.
    for (const double seconds : {0.1, 1.0, 2.0, 3.9}) {
        // Row 10 is inside the markers, which reach about 8 points above the middle at 15, but
        // clear of the base line.
        const QPoint place(static_cast<int>(trackX(seconds)), 10);
        EXPECT_NE(image.pixelColor(place), bare.pixelColor(place)) << seconds;
    }

    // The note lies over the zeros at its place; elsewhere the last zero there is hit.
    const QPointF noteCentre(trackX(2.0), 15.0);
    ASSERT_NE(slider.markerAt(noteCentre), nullptr);
    EXPECT_EQ(slider.markerAt(noteCentre), slider.noteButtons()[0].get());
    EXPECT_EQ(slider.markerAt(noteCentre)->toolTip(), QStringLiteral("over the zeros"));
    press(&slider, noteCentre);
    release(&slider, noteCentre);
    EXPECT_DOUBLE_EQ(player.time(), 2.0);
    const QPointF atHalf(trackX(0.5), 15.0);
    const TimeSliderButton *zero = slider.markerAt(atHalf);
    ASSERT_NE(zero, nullptr);
    // Topmost: it holds the point and no later zero does.
    EXPECT_TRUE(QRectF(zero->geometry()).contains(atHalf));
    // Later zeros lie over earlier ones, so the marker found must be the last in list order whose
    // frame holds the point.
    const auto hit = std::find_if(slider.zeroButtons().cbegin(), slider.zeroButtons().cend(),
                                  [&](const ZeroButtonPtr &button) { return button.get() == zero; });
    ASSERT_NE(hit, slider.zeroButtons().cend());
    EXPECT_TRUE(std::none_of(hit + 1, slider.zeroButtons().cend(),
                             [&](const ZeroButtonPtr &button) { return QRectF(button->geometry()).contains(atHalf); }));
    press(&slider, atHalf);
    release(&slider, atHalf);
    // The click goes to the marker's own time, which can differ slightly from the 0.5 s under the
    // pointer.
    EXPECT_DOUBLE_EQ(player.time(), zero->time());
    // Off the markers a press still positions the player under the pointer.
    slider.setEntry(entryOfLength(4.0));
    slider.setPlayer(&player);
    press(&slider, {110.0, 15.0});
    // Halfway along a 4-second track is 2.0 s; the other bound is about 3.9 for the loaded tone,
    // so 2.0 is the value that counts.
    EXPECT_NEAR(player.time(), std::min(2.0, player.duration() - 0.1), 1e-9);
}

TEST_F(TimeSliderTest, DrawsBaseLinePlayedStretchesAndCursorInThePalettesColours)
{
    // With 0 to 3 heard earlier and 1 to 2 heard now, 0.5 and 2.5 sample the earlier listening
    // alone, 1.5 the current one on top, and 3.25 neither. The cursor at 3.5 stays clear of them
    // all.
    entry->setPrevTimeRangeSet(TimeRangeSet({{0.0, 3.0}}));
    entry->ensureCurrentTimeRangeSet() = TimeRangeSet({{1.0, 2.0}});
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        slider.setPalette(dark ? test::darkPalette() : QPalette());
        slider.setEntry(entry);
        // Has to follow setEntry(), which puts the value back to 0.
        slider.setDoubleValue(3.5);
        const QImage image = slider.grab().toImage();
        const auto at = [&](double x, int y) { return image.pixelColor(static_cast<int>(std::lround(x)), y); };

        // Row 1 lies above the stretches and the base line, so it is bare even at a time that was
        // played.
        const QColor background = at(trackX(1.5), 1);
        const QColor accent = accentColor(slider.palette());
        const QColor dimmed = dimmedAccentColor(slider.palette());
        // Ordinary alpha blending: at an alpha of 0.5, 200 over 100 gives 150. The checks allow 3
        // steps for rounding.
        const auto blend = [&](int over, int under) {
            return static_cast<int>(std::lround(over * double(dimmed.alphaF()) + under * (1 - double(dimmed.alphaF()))));
        };
        // Earlier listenings are see-through: sampled off the base line, they blend with the window.
        const QColor previous = at(trackX(0.5), 9);
        EXPECT_NEAR(previous.red(), blend(dimmed.red(), background.red()), 3);
        EXPECT_NEAR(previous.green(), blend(dimmed.green(), background.green()), 3);
        EXPECT_NEAR(previous.blue(), blend(dimmed.blue(), background.blue()), 3);
        // The current listening is drawn over the earlier ones.
        EXPECT_EQ(at(trackX(1.5), 15), accent);
        EXPECT_EQ(at(trackX(2.5), 9), previous);
        // Beyond the played stretches only the thin base line shows, in the window's text
        // colour: it stands out from the window, dark or light.
        const QColor baseLine = at(trackX(3.25), 15);
        EXPECT_EQ(baseLine, slider.palette().color(QPalette::WindowText));
        EXPECT_GT(std::abs(baseLine.lightness() - background.lightness()), 150);
        EXPECT_EQ(at(trackX(3.25), 9), background);
        // The cursor is sampled near the top and the bottom, where neither the base line nor a
        // stretch could supply the colour.
        EXPECT_EQ(at(trackX(3.5), 5), QColor(Qt::red));
        EXPECT_EQ(at(trackX(3.5), 24), QColor(Qt::red));

        // Without an entry the cursor and the base line sit at x = 0.
        slider.setEntry(nullptr);
        // maxValue() is 0 now, so trackX() cannot be used and the points are given directly. Pixel
        // (110, 15) is in the middle of the usual track and must be bare, as the base line has
        // shrunk to the left edge.
        const QImage empty = slider.grab().toImage();
        EXPECT_EQ(empty.pixelColor(0, 5), QColor(Qt::red));
        EXPECT_EQ(empty.pixelColor(5, 5), background);
        EXPECT_EQ(empty.pixelColor(110, 15), background);
    }
}

} // namespace
