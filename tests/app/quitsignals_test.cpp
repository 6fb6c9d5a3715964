// The real program ended by a signal: what it had was written before it went.
#include "model/appstate.h"
#include "model/playlist.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace listra;

namespace {

// LISTRA_BINARY_DIR has to expand to a string literal, since it is joined with the path at compile
// time. The test therefore starts the executables under that directory, not one found through
// PATH.
const QString program = QStringLiteral(LISTRA_BINARY_DIR "/app/listra");
const QString cli = QStringLiteral(LISTRA_BINARY_DIR "/cli/listra-cli");

QProcessEnvironment environmentIn(const QTemporaryDir &home)
{
    QProcessEnvironment env = test::programEnvironmentIn(home.path());
    // The offscreen platform needs no display and SDL's dummy driver no sound device, so the
    // program can start on a machine that has neither.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // Alone: no window of another test takes the files over the bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/listra-test/bus"));
    return env;
}

TEST(QuitSignals, WhatWasAddedIsWrittenBeforeTheProgramEnds)
{
    struct Case {
        int signalNumber;
        bool named; // started on a session file, or untitled
    } cases[] = {{SIGTERM, true}, {SIGHUP, false}, {SIGINT, true}};
    for (const Case &c : cases) {
        // A home for each case: a state or recovery file left by one signal cannot satisfy the
        // checks of the next.
        QTemporaryDir home;
        const QString first = test::makeTone(home.filePath("a.mp3"), 1.0);
        const QString added = test::makeTone(home.filePath("b.mp3"), 1.0);
        ASSERT_FALSE(added.isEmpty());
        const QString session = home.filePath("s.listra");
        const QString stateFile = home.filePath("data/org.listra.Listra/state.plist");
        QStringList arguments{added};
        if (c.named) {
            Playlist playlist;
            playlist.add(QUrl::fromLocalFile(first));
            ASSERT_TRUE(playlist.save(session));
            arguments.prepend(session);
        } else {
            // An untitled session has no state file: the one put here goes once b.mp3 is current.
            AppState gone;
            gone.playlistURL = QUrl::fromLocalFile(home.filePath("gone.listra"));
            ASSERT_TRUE(QDir().mkpath(home.filePath("data/org.listra.Listra")));
            ASSERT_TRUE(saveAppState(gone, stateFile));
        }

        // Declared after home, so it is destroyed first: when an assertion below leaves the test
        // early, QProcess kills the program before its directory is removed.
        QProcess listra;
        listra.setProcessEnvironment(environmentIn(home));
        listra.setProcessChannelMode(QProcess::ForwardedChannels);
        listra.start(program, arguments);
        ASSERT_TRUE(listra.waitForStarted());
        const auto addedIsCurrent = [&] {
            if (!c.named)
                return !QFile::exists(stateFile);
            // The named session holds a.mp3 at index 0, so b.mp3 from the command line becomes
            // entry 1. As long as no state can be read the answer is false and the wait goes on.
            const std::optional<AppState> state = readAppState(stateFile);
            return state && state->playlistURL == std::optional<QUrl>(QUrl::fromLocalFile(session))
                   && state->currentEntryIndex == std::optional<qint64>(1);
        };
        // The signal has to come after the add has reached the program. Sent sooner, it could end
        // the program before there was anything to write.
        ASSERT_TRUE(test::waitUntil(addedIsCurrent, 20000)) << c.signalNumber;
        ::kill(pid_t(listra.processId()), c.signalNumber);
        ASSERT_TRUE(listra.waitForFinished(20000)) << c.signalNumber;
        // A process that dies of a signal's default action is reported as CrashExit. NormalExit
        // with code 0 shows that the program caught the signal and ended by itself.
        EXPECT_EQ(listra.exitStatus(), QProcess::NormalExit) << c.signalNumber;
        EXPECT_EQ(listra.exitCode(), 0) << c.signalNumber;

        // A named session is written to its own file, an untitled one to the recovery file beside
        // the state.
        const QString written = c.named ? session : home.filePath("data/org.listra.Listra/recovery.listra");
        const test::ProgramRun dump = test::runProgram(cli, {QStringLiteral("dump"), written});
        ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        EXPECT_TRUE(dump.out.contains("b.mp3")) << c.signalNumber << ": " << dump.out.toStdString();
    }
}

} // namespace
