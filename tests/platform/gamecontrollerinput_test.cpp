// Game controllers as SDL sees them, with virtual controllers standing in for USB gamepads.
#include "common/sdlsubsystemlock.h"
#include "platform/gamecontrollerinput.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualgamepad.h"

#include <QTest>

#include <SDL.h>
#include <gtest/gtest.h>

using namespace listra;

namespace {

class GameControllerInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::lock_guard guard(sdlSubsystemLock());
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        const std::lock_guard guard(sdlSubsystemLock());
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void watch(GameControllerInput &input)
    {
        QObject::connect(&input, &GameControllerInput::controllerPaired, [this] { ++paired; });
        QObject::connect(&input, &GameControllerInput::buttonPressed,
                         [this](GamepadButton button) { pressed.append(button); });
        input.start();
    }

    int paired = 0;
    QList<GamepadButton> pressed;
};

TEST_F(GameControllerInputTest, TwoControllersAtStartArePairedAndEitherWorks)
{
    test::VirtualGamepad one("Listra Test Pad One");
    test::VirtualGamepad two("Listra Test Pad Two");
    GameControllerInput input;
    watch(input);
    ASSERT_TRUE(test::waitUntil([&] { return paired == 2; }));

    one.set(SDL_CONTROLLER_BUTTON_B, true);
    two.set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    two.set(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(test::waitUntil([&] { return pressed.size() == 3; }));
    EXPECT_TRUE(pressed.contains(GamepadButton::b));
    EXPECT_TRUE(pressed.contains(GamepadButton::dpadUp));
    EXPECT_TRUE(pressed.contains(GamepadButton::start));
    // A held button sends nothing more, nor does letting it go; a button not mapped is no command.
    two.set(SDL_CONTROLLER_BUTTON_BACK, true);
    QTest::qWait(150);
    one.set(SDL_CONTROLLER_BUTTON_B, false);
    two.set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    QTest::qWait(150);
    EXPECT_EQ(pressed.size(), 3);
    EXPECT_EQ(paired, 2);
}

TEST_F(GameControllerInputTest, AControllerThatComesBackIsKnownAndStillWorks)
{
    GameControllerInput input;
    watch(input);
    auto pad = std::make_unique<test::VirtualGamepad>("Listra Test Pad");
    ASSERT_TRUE(test::waitUntil([&] { return paired == 1; }));
    pad.reset();
    QTest::qWait(100);
    pad = std::make_unique<test::VirtualGamepad>("Listra Test Pad");
    // No sign when it is back (it is not paired again): give the watcher a few rounds.
    QTest::qWait(200);
    pad->set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    ASSERT_TRUE(test::waitUntil([&] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed, QList<GamepadButton>{GamepadButton::leftShoulder});
    // Another kind of pad plugged in later is paired.
    test::VirtualGamepad other("Listra Other Pad");
    ASSERT_TRUE(test::waitUntil([&] { return paired == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(paired, 2);
}

TEST_F(GameControllerInputTest, AControllerPluggedInWhileNoneIsOpenIsStillFound)
{
    GameControllerInput input;
    watch(input);
    // Past the start, nothing open: the watcher only looks now and then.
    QTest::qWait(300);
    test::VirtualGamepad pad("Listra Test Pad");
    ASSERT_TRUE(test::waitUntil([&] { return paired == 1; }, 10000));
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(test::waitUntil([&] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed, QList<GamepadButton>{GamepadButton::a});
}

} // namespace
