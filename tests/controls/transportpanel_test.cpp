// The transport panel over a real transport: its buttons, actions and sliders send the
// transport's commands, and it shows the transport's state however that changed.
#include "controls/ratefield.h"
#include "controls/transport.h"
#include "controls/transportdelegate.h"
#include "controls/transportviewcontroller.h"
#include "model/playlist.h"
#include "playback/playermanagerav.h"
#include "playback/resttimer.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace listra;

namespace {

class QuietListening final : public TransportDelegate {
public:
    // The destructor body runs before the members are destroyed, so the timer is disarmed while
    // the player and playlist still exist.
    ~QuietListening() override { timer.disarm(); }

    PlayerManager &player() override { return av; }
    Playlist &playlist() override { return session; }
    void applyVolume(float) override { ++volumesApplied; }
    void returnToPreviousEntry() override {}
    void forgetPreviousEntry() override {}
    void updateDisplay() override {}
    void saveState() override {}
    RestTimer &restTimer() override { return timer; }
    void turnOnDoNotDisturb() override {}
    const PhraseList *phrases() override { return &phraseList; }
    void phrasesAwaited() override {}
    const QList<media::Chapter> *chapters() override { return nullptr; }
    void chaptersMissing() override {}
    // Turning the loop on can be refused through loopAllowed, while turning it off always works.
    // The setter returns nothing, so a caller learns the outcome only from isLooping().
    void setLooping(bool on) override { looping = on && loopAllowed; }
    bool isLooping() const override { return looping; }
    // With loopAllowed false this also clears a loop that was already on.
    void loopPhrase() override { looping = loopAllowed; }
    void setDrilling(bool on) override { drilling = on; }
    bool isDrilling() const override { return drilling; }

    PlayerManagerAV av;
    Playlist session;
    RestTimer timer;
    // Counts calls rather than keeping the value, so a test can tell one volume change from the
    // same change echoed back.
    int volumesApplied = 0;
    bool looping = false;
    bool loopAllowed = true;
    bool drilling = false;
    PhraseList phraseList{{1.0, 4.0}};
};

class TransportPanelTest : public ::testing::Test {
protected:
    // Held by pointer so that the directory exists only between suite set-up and tear-down;
    // deleting it removes the tone as well.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString lessonFile;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        lessonFile = test::makeTone(dir->filePath("lesson.mp3"), 20.0);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a player
        // without its file.
        ASSERT_FALSE(lessonFile.isEmpty());
        auto entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(lessonFile));
        listening.session.setCurrentEntry(entry);
        listening.av.loadEntry(entry);
        panel.setTransport(&transport);
    }
    // Names come out in the fixed order of the list below, not the order of activation, so
    // expected lists must follow it: "Preview" before "Loop", "Play" before "Drill".
    QStringList inForce() const
    {
        QStringList checked;
        for (TransportCommand command :
             {TransportCommand::play, TransportCommand::pause, TransportCommand::preview, TransportCommand::loop,
              TransportCommand::drill}) {
            if (panel.action(command)->isChecked())
                checked << transportCommandName(command);
        }
        return checked;
    }

    // Declaration order matters: the transport is built on the delegate, so the delegate comes
    // first. Destruction runs in reverse, with the panel going before the transport and the
    // transport before the delegate.
    QuietListening listening;
    Transport transport{listening};
    TransportViewController panel;
};

TEST_F(TransportPanelTest, EveryCommandHasAnActionAndAButtonThatRunIt)
{
    // The panel is never shown here, so it is given its size before button positions are compared.
    panel.adjustSize();
    // Each button is checked against those placed earlier, which covers every pair once.
    QList<QRect> placed;
    for (TransportCommand command : allTransportCommands) {
        QAction *action = panel.action(command);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->text().isEmpty());
        EXPECT_EQ(action->toolTip(), action->text());
        EXPECT_FALSE(action->icon().pixmap(24, 24).isNull()) << action->text().toStdString();
        // The chapter steps are the menu's and the keys': most files have no chapters.
        if (command == TransportCommand::previousChapter || command == TransportCommand::nextChapter) {
            EXPECT_EQ(panel.button(command), nullptr);
            continue;
        }
        auto *button = qobject_cast<QToolButton *>(panel.button(command));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), action);
        EXPECT_EQ(button->parentWidget(), &panel);
        // Laid out in the panel, not left where another button stands.
        for (const QRect &other : placed)
            EXPECT_FALSE(button->geometry().intersects(other)) << action->text().toStdString();
        placed.append(button->geometry());
    }

    // Starting from 5.0, one click forward gives 6.0. The rate goes from the normal 45 to 46 and
    // the volume from 1.0 to 0.95, so both the button and the action route are exercised.
    listening.av.setTime(5.0);
    panel.button(TransportCommand::fwd1)->click();
    EXPECT_DOUBLE_EQ(listening.av.time(), 6.0);
    panel.action(TransportCommand::faster)->trigger();
    EXPECT_EQ(transport.rate(), 46);
    panel.action(TransportCommand::volumeDown)->trigger();
    EXPECT_FLOAT_EQ(transport.volume(), 0.95f);
}

TEST_F(TransportPanelTest, TheSlidersSetTheTransportAndShowWhatOtherInputsSet)
{
    QSlider *volume = panel.volumeSlider();
    EXPECT_EQ(volume->minimum(), 0);
    EXPECT_TRUE(volume->hasTracking());
    EXPECT_FLOAT_EQ(panel.volumeSliderValue(), 1.0f);
    // Integer division: a quarter comes out as 0.25 only if the slider's maximum divides by four.
    volume->setValue(volume->maximum() / 4);
    EXPECT_FLOAT_EQ(transport.volume(), 0.25f);
    EXPECT_EQ(listening.volumesApplied, 1);
    // A volume set elsewhere is shown, not taken as a new one from the user.
    transport.setVolume(0.8f);
    EXPECT_FLOAT_EQ(panel.volumeSliderValue(), 0.8f);
    // One call came from the slider and one from setVolume(). A third would mean that moving the
    // slider to show 0.8 had sent the volume back to the transport.
    EXPECT_EQ(listening.volumesApplied, 2);

    QSlider *rate = panel.rateSlider();
    EXPECT_EQ(rate->value(), Transport::normalRate);
    EXPECT_EQ(rate->minimum(), Transport::minimumRate);
    EXPECT_EQ(rate->maximum(), Transport::maximumRate);
    EXPECT_EQ(panel.rateText()->text(), QStringLiteral("45"));
    rate->setValue(30);
    EXPECT_EQ(transport.rate(), 30);
    EXPECT_EQ(panel.rateText()->text(), QStringLiteral("30"));
    transport.setRate(60);
    EXPECT_EQ(rate->value(), 60);
    EXPECT_EQ(panel.rateText()->text(), QStringLiteral("60"));
}

TEST_F(TransportPanelTest, ARateTypedIntoTheFieldIsSetThroughTheTransport)
{
    RateField *field = panel.rateText();
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_NE(field->focusPolicy(), Qt::NoFocus);
    int keysReturned = 0;
    QObject::connect(&panel, &TransportViewController::keysReturned, [&] { ++keysReturned; });
    struct Case {
        const char *typed;
        Qt::Key key;
        int rate;          // the transport's afterwards
        const char *shown; // the field's afterwards
    };
    // The rows run in order on one field, and each starts from the rate the row before it left. Up
    // gives 24 only because the earlier rows ended at 23, and Down then returns to 23.
    const Case cases[] = {
        {"30", Qt::Key_Return, 30, "30"},
        {"90", Qt::Key_Enter, 90, "90"},
        {"5", Qt::Key_Return, Transport::minimumRate, "23"}, // below the slowest the player plays
        {"7", Qt::Key_Escape, Transport::minimumRate, "23"}, // Escape leaves it as it was
        {"95", Qt::Key_Return, Transport::minimumRate, "23"}, // 95 cannot be typed: 9, raised
        {"x 4", Qt::Key_Return, Transport::minimumRate, "23"}, // only digits: "4", raised to the slowest
        {"", Qt::Key_Up, 24, "24"},
        {"", Qt::Key_Down, Transport::minimumRate, "23"},
        {"", Qt::Key_Return, Transport::minimumRate, "23"}, // emptied: the rate stays
    };
    int left = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        field->setFocus();
        // With the old text selected, typing replaces it; otherwise "30" would be added to the
        // digits already there.
        field->selectAll();
        // An empty string means nothing is typed. For Return the selection is first deleted, so an
        // empty field is committed; Up and Down act on the text as it stands.
        if (*c.typed)
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
        else if (c.key == Qt::Key_Return)
            QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, c.key);
        EXPECT_EQ(transport.rate(), c.rate);
        EXPECT_EQ(panel.rateSlider()->value(), c.rate);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        // Return, Enter and Escape each give the keys back exactly once, whether or not the rate
        // changed. Up and Down leave the count alone, since the user is still editing.
        if (c.key != Qt::Key_Up && c.key != Qt::Key_Down) {
            EXPECT_EQ(keysReturned, ++left);
        }
    }
}

TEST_F(TransportPanelTest, FasterAndSlowerWithAltHeldGoBackToNormalSpeed)
{
    struct Case {
        int from;
        TransportCommand command;
        bool alt;
        int expected;
    } cases[] = {
        {45, TransportCommand::faster, false, 46}, {45, TransportCommand::slower, false, 44},
        {60, TransportCommand::faster, true, 45},  {30, TransportCommand::slower, true, 45},
        {45, TransportCommand::faster, true, 45},
    };
    for (const Case &c : cases) {
        // Setting the rate first makes these rows independent of each other.
        transport.setRate(c.from);
        // The probe replaces the real keyboard state. It copies the flag, because the panel keeps
        // the probe beyond this pass of the loop.
        panel.setAltHeldProbe([alt = c.alt] { return alt; });
        panel.action(c.command)->trigger();
        EXPECT_EQ(transport.rate(), c.expected) << c.from << " alt " << c.alt;
        EXPECT_EQ(panel.rateSlider()->value(), c.expected);
    }
}

TEST_F(TransportPanelTest, PlayPauseAndPreviewTheLoopAndTheDrillShowTheTransportsState)
{
    EXPECT_EQ(inForce(), QStringList{"Pause"});
    // A checkable action toggles itself when triggered; the panel shows the state all the same.
    const std::pair<TransportCommand, QStringList> steps[] = {
        {TransportCommand::play, {"Play"}},
        {TransportCommand::play, {"Play"}},
        {TransportCommand::preview, {"Preview"}},
        {TransportCommand::loop, {"Preview", "Loop"}},
        {TransportCommand::pause, {"Pause", "Loop"}},
        {TransportCommand::pause, {"Pause", "Loop"}},
        {TransportCommand::loop, {"Pause"}},
        {TransportCommand::drill, {"Pause", "Drill"}},
        {TransportCommand::play, {"Play"}},
        {TransportCommand::drill, {"Play", "Drill"}},
        {TransportCommand::drill, {"Play"}},
        {TransportCommand::pause, {"Pause"}},
    };
    // Each step starts from the state the last one left. Repeating play or pause changes nothing,
    // loop and drill switch on and off, pausing keeps the loop, and play ends a drill that was on
    // while paused.
    for (const auto &[command, expected] : steps) {
        panel.action(command)->trigger();
        EXPECT_EQ(inForce(), expected) << transportCommandName(command).toStdString();
    }

    // A loop refused does not show as on.
    listening.loopAllowed = false;
    // The trigger checks the action by itself while the delegate leaves looping false, so the
    // panel has to uncheck it again.
    panel.action(TransportCommand::loop)->trigger();
    EXPECT_EQ(inForce(), QStringList{"Pause"});

    // What other inputs do, and what the player and the loop do on their own, shows too.
    listening.loopAllowed = true;
    transport.pause();
    transport.play();
    transport.setLooping(true);
    EXPECT_EQ(inForce(), (QStringList{"Play", "Loop"}));
    listening.av.pause();
    listening.looping = false;
    // The loop flag was changed directly in the delegate, which notifies nobody, so the transport
    // is told to look again before the panel is read.
    transport.updateState();
    EXPECT_EQ(inForce(), QStringList{"Pause"});
}

} // namespace
