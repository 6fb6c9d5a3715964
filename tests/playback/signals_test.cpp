// Opening the sound device must leave the program's signals alone: a playing Listra has to end
// when the system or the user asks it to (SIGTERM at logout, Ctrl+C in a terminal).
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace listra;

namespace {

TEST(SignalsTest, PlayingKeepsTheDefaultTerminationSignals)
{
    QTemporaryDir dir;
    auto player = AudioPlayer::create(test::makeTone(dir.filePath("tone.wav"), 0.5));
    ASSERT_TRUE(player.ok());
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(AudioOutput::shared().hasDevice()) << "SDL's dummy driver should open";
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
    (*player)->stop();
}

} // namespace
