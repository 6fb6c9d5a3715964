// The real program ended by a signal: what it had was written before it went.
#include "model/appstate.h"
#include "model/playlist.h"
#include "tests/support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/types.h>
#include <vector>

using namespace listra;

namespace {

// Both paths point into the build tree, so the tests run the binaries just built. The application
// runs as a process of its own and can't be looked into: a test watches the state file it writes
// to learn how far it is, ends it, and reads the session back through the second binary.
const QString program = QStringLiteral(LISTRA_BINARY_DIR "/app/listra");
const QString cli = QStringLiteral(LISTRA_BINARY_DIR "/cli/listra-cli");

// What each started program gets. The caller keeps the folder alive until the process has ended,
// since the QTemporaryDir removes it when destroyed.
QProcessEnvironment environmentIn(const QTemporaryDir &home)
{
    QProcessEnvironment env = test::programEnvironmentIn(home.path());
    // No display is needed with this platform. The test that types keys replaces it with xcb after
    // this call, as keys sent through an X server reach only a client of that server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // SDL's dummy driver takes the sound without a device, so playing works on a machine that has
    // no sound card.
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // Alone: no window of another test takes the files over the bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/listra-test/bus"));
    return env;
}

// An X server of the test's own: the keys it types reach only the program it started, whatever
// the other tests do meanwhile. Xvfb chooses a free display and says which once it is ready.
class PrivateDisplay {
public:
    // Each way this can fail (a tool missing, the server not starting, ten seconds without output)
    // leaves _name empty, which is what isOpen() reports. The test then skips instead of failing.
    PrivateDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        // Descriptor 1 is the server's standard output, which QProcess collects; the display
        // number is read from there.
        _server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        // The first output doubles as the sign that the server takes connections. A line "99\n"
        // becomes ":99", the form DISPLAY needs.
        if (_server.waitForStarted() && _server.waitForReadyRead(10000))
            _name = QStringLiteral(":") + QString::fromLatin1(_server.readLine()).trimmed();
    }
    // Waits for the server to go, so that the QProcess isn't destroyed while its process still
    // runs. If nothing was started, both calls return without effect.
    ~PrivateDisplay()
    {
        _server.terminate();
        _server.waitForFinished();
    }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    [[nodiscard]] bool isOpen() const { return !_name.isEmpty(); }
    [[nodiscard]] const QString &name() const { return _name; }
    // Runs xdotool on this display; what it printed, or none when it failed.
    std::optional<QString> xdotool(const QStringList &arguments) const
    {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child process only: the test's own environment keeps the display it came
        // with.
        env.insert(QStringLiteral("DISPLAY"), _name);
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("xdotool"), arguments);
        // A search that finds no window ends with a non-zero code, so an empty result also means
        // "not there yet". That is what lets type() repeat the search until the window shows up.
        if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }
    // The keys typed into the window of that title, which gets the keyboard first.
    bool type(const QString &windowTitle, const QStringList &keys) const
    {
        // The window may still be on its way when a test wants to type, so the search is repeated
        // for up to 20 seconds. The name is a regular expression, anchored at both ends so that a
        // longer title containing the same words doesn't match.
        std::optional<QString> window;
        test::waitUntil([&] { return (window = xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                                        QStringLiteral("^") + windowTitle + QStringLiteral("$")}))
                                     .has_value(); },
                        20000);
        if (!window)
            return false;
        // The search prints one window id per line; with several matches the first gets the keys.
        const QString first = window->split(QLatin1Char('\n')).constFirst();
        // The display has no window manager to hand out the focus, so it is set here, and --sync
        // waits until it has arrived. The keys go to whatever window has the focus, hence none are
        // typed when this step fails. The 50 ms between them keeps their order apart for the
        // program.
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), first}).has_value()
               && xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys).has_value();
    }

private:
    QProcess _server;
    QString _name;
};

// The desktop's session manager, as much of it as a logout needs: it listens for the program's
// connection, registers it, asks it to save itself for a shutdown without asking the user
// anything, and hears when it is done.
class SessionManager {
public:
    // An early return leaves _address empty, and the test asserts on that before it starts a
    // program.
    SessionManager()
    {
        char error[256] = {};
        // Registers newClient for clients that connect later. The library keeps the pointer to
        // this object and hands it back in the callbacks, so the object has to stay where it is.
        if (!SmsInitialize("listra-test", "1.0", &SessionManager::newClient, this, &acceptAnyHost, sizeof error, error))
            return;
        // Fills in the number of listening sockets and their array; both are needed again for
        // polling and for freeing.
        if (!IceListenForConnections(&_listenerCount, &_listeners, sizeof error, error))
            return;
        // A client that brings no authentication data is let in only if the listener has a
        // procedure that accepts its host. It is set before the address is given out, so no
        // connection comes earlier.
        for (int i = 0; i < _listenerCount; ++i)
            IceSetHostBasedAuthProc(_listeners[i], &acceptAnyHost);
        // One string naming all the listeners, in the form a client expects in SESSION_MANAGER. It
        // was allocated by the library and belongs to the caller, hence the free after the copy.
        char *ids = IceComposeNetworkIdList(_listenerCount, _listeners);
        _address = QString::fromLatin1(ids);
        std::free(ids);
    }
    // Closes the accepted connections before the listeners they came from. _listeners is still
    // null when listening failed.
    ~SessionManager()
    {
        for (IceConn connection : _connections)
            IceCloseConnection(connection);
        if (_listeners)
            IceFreeListenObjs(_listenerCount, _listeners);
    }
    // A copy would close the same connections and free the same listeners a second time, and the
    // library would go on calling back into the first object.
    SessionManager(const SessionManager &) = delete;
    SessionManager &operator=(const SessionManager &) = delete;

    // What a client finds in SESSION_MANAGER.
    [[nodiscard]] const QString &address() const { return _address; }
    // Serves the connections until the condition holds or the time runs out.
    bool serveUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        // Nothing from a client is handled except while this loop runs, as there is no thread
        // behind it. The condition is checked before each round, so one that already holds returns
        // without polling. A round waits at most 50 ms, so the deadline is noticed soon after it
        // passes.
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            serveOnce(50);
        }
        return true;
    }
    // True from the moment the client registers, which comes after the bare connection; only then
    // is there somebody logOut() can ask.
    [[nodiscard]] bool hasClient() const { return _client != nullptr; }
    // The logout: save yourself, a shutdown follows, nobody may be asked. True once the client
    // said it had.
    bool logOut()
    {
        if (!_client)
            return false;
        // Cleared before the request goes out, so that an answer to an earlier one can't be taken
        // for this one. The save_yourself_done callback sets it while serveUntil() handles
        // messages.
        _saved = false;
        SmsSaveYourself(_client, SmSaveBoth, True, SmInteractStyleNone, False);
        return serveUntil([this] { return _saved; }, 20000);
    }

private:
    // The program runs on this computer, as the test's own user.
    static Bool acceptAnyHost(char *) { return True; }
    // Turns the pointer given to SmsInitialize, repeated in each callback's data, back into the
    // manager. The lambdas below have no captures because the library takes plain C functions, so
    // this is their way to the object.
    static SessionManager &of(SmPointer data) { return *static_cast<SessionManager *>(data); }

    // Called by the library from within IceProcessMessages when a client opens the session
    // protocol. It fills the table of answers, and the mask tells the library which entries are
    // filled: a callback added here needs its bit there too. Returning 1 accepts the client.
    static Status newClient(SmsConn, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        *callbacks = {};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
                | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
                | SmsGetPropertiesProcMask;
        // The client counts as present from here on. It gets a fixed id, since the manager keeps
        // track of one client at a time and restores none from an earlier session.
        callbacks->register_client = {[](SmsConn client, SmPointer manager, char *previousId) -> Status {
                                          // The id from an earlier session is handed over to the
                                          // callback to free; it is null for a client that had
                                          // none, which free() accepts.
                                          std::free(previousId);
                                          of(manager)._client = client;
                                          char id[] = "1listra-test";
                                          return SmsRegisterClientReply(client, id);
                                      },
                                      data};
        // The logout is sent with no interaction allowed, so a wish to ask the user gets no reply.
        // A save requested by the client itself is ignored as well: logOut() is what starts one
        // here.
        callbacks->interact_request = {[](SmsConn, SmPointer, int) {}, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, data};
        // The second phase is for clients that must wait until the others have saved. With one
        // client there is nobody to wait for, so it starts at once.
        callbacks->save_yourself_phase2_request = {[](SmsConn client, SmPointer) { SmsSaveYourselfPhase2(client); }, data};
        // Records only that the client answered. The success it claims is left aside: the test
        // judges by the session file.
        callbacks->save_yourself_done = {[](SmsConn, SmPointer manager, Bool) { of(manager)._saved = true; }, data};
        // SmsCleanUp frees the connection object, so the pointer kept to it is cleared and
        // hasClient() turns false.
        callbacks->close_connection = {[](SmsConn client, SmPointer manager, int count, char **reasons) {
                                           SmFreeReasons(count, reasons);
                                           SmsCleanUp(client);
                                           of(manager)._client = nullptr;
                                       },
                                       data};
        // The properties pass to the callback: each one is freed by itself, then the array that
        // held them. None are stored.
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp **properties) {
                                         for (int i = 0; i < count; ++i)
                                             SmFreeProperty(properties[i]);
                                         std::free(properties);
                                     },
                                     data};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char **names) {
                                            for (int i = 0; i < count; ++i)
                                                std::free(names[i]);
                                            std::free(names);
                                        },
                                        data};
        // Nothing was stored when properties were set, so the answer is an empty list.
        callbacks->get_properties = {[](SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }, data};
        return 1;
    }

    void serveOnce(int timeoutMs)
    {
        // Listeners come first, then the connections in their own order; the loop below depends on
        // that to find which one an index means.
        std::vector<pollfd> watched;
        for (int i = 0; i < _listenerCount; ++i)
            watched.push_back({IceGetListenConnectionNumber(_listeners[i]), POLLIN, 0});
        for (IceConn connection : _connections)
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        // Zero is a round in which nothing happened, a negative value a failed or interrupted
        // poll. Both are left to the next round of serveUntil().
        if (::poll(watched.data(), watched.size(), timeoutMs) <= 0)
            return;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // A hang-up or an error counts as something to read, because reading is how a lost
            // connection is found out.
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (int(i) < _listenerCount) {
                IceAcceptStatus accepted;
                // Appending during the loop is harmless: the loop runs over the list made before,
                // and a new connection goes to the end, leaving the earlier positions as they
                // were. Its messages are read from the next round on.
                if (IceConn connection = IceAcceptConnection(_listeners[i], &accepted))
                    _connections.push_back(connection);
                continue;
            }
            // With two listeners, index 2 of the watched list is connection 0.
            IceConn connection = _connections[i - std::size_t(_listenerCount)];
            if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) {
                // Erasing shifts the connections behind this one, so the remaining indexes no
                // longer fit the watched list. The round ends here, and a new list is made in the
                // next.
                IceCloseConnection(connection);
                std::erase(_connections, connection);
                return;
            }
        }
    }

    int _listenerCount = 0;
    IceListenObj *_listeners = nullptr;
    QString _address;
    std::vector<IceConn> _connections;
    // Belongs to the session library; set at registration and null again once the client has
    // closed properly.
    SmsConn _client = nullptr;
    bool _saved = false;
};

// The session file as listra-cli dumps it.
QJsonObject dumped(const QString &session)
{
    // A dump that fails gives an empty object, and its missing lists read as empty ones. The check
    // for one played date then fails, without a crash.
    const test::ProgramRun dump = test::runProgram(cli, {QStringLiteral("dump"), session});
    return QJsonDocument::fromJson(dump.out).object();
}

// Each case starts the program with b.mp3 to add, waits until that file is current, sends the
// signal and looks for b.mp3 in the file that should hold it: the session file, or the recovery
// file if the session is untitled.
TEST(QuitSignals, WhatWasAddedIsWrittenBeforeTheProgramEnds)
{
    struct Case {
        int signalNumber;
        bool named; // started on a session file, or untitled
    } cases[] = {{SIGTERM, true}, {SIGHUP, false}, {SIGINT, true}};
    for (const Case &c : cases) {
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
            // The session comes before the added file on the command line: a.mp3 from the session
            // is entry 0, b.mp3 becomes entry 1.
            arguments.prepend(session);
        } else {
            // An untitled session has no state file: the one put here goes once b.mp3 is current.
            AppState gone;
            // Names a session that was not created. The file is only there to be removed: without
            // it, "no state file" would hold before the program had even started.
            gone.playlistURL = QUrl::fromLocalFile(home.filePath("gone.listra"));
            ASSERT_TRUE(QDir().mkpath(home.filePath("data/org.listra.Listra")));
            ASSERT_TRUE(saveAppState(gone, stateFile));
        }

        QProcess listra;
        listra.setProcessEnvironment(environmentIn(home));
        listra.setProcessChannelMode(QProcess::ForwardedChannels);
        listra.start(program, arguments);
        ASSERT_TRUE(listra.waitForStarted());
        // A state file that is missing or can't be read counts as not yet. For a named session,
        // index 1 is b.mp3, the second entry.
        const auto addedIsCurrent = [&] {
            if (!c.named)
                return !QFile::exists(stateFile);
            const Result<std::optional<AppState>> state = readAppState(stateFile);
            return state && *state && (*state)->playlistURL == std::optional<QUrl>(QUrl::fromLocalFile(session))
                   && (*state)->currentEntryIndex == std::optional<qint64>(1);
        };
        ASSERT_TRUE(test::waitUntil(addedIsCurrent, 20000)) << c.signalNumber;
        ::kill(pid_t(listra.processId()), c.signalNumber);
        ASSERT_TRUE(listra.waitForFinished(20000)) << c.signalNumber;
        // A process that dies of the signal's default action is reported as a crash exit. A normal
        // exit with code 0 shows that the program handled the signal and left by its own path.
        EXPECT_EQ(listra.exitStatus(), QProcess::NormalExit) << c.signalNumber;
        EXPECT_EQ(listra.exitCode(), 0) << c.signalNumber;

        // An untitled session has no file of its own, so it is looked for in the recovery file in
        // the data folder.
        const QString written = c.named ? session : home.filePath("data/org.listra.Listra/recovery.listra");
        const test::ProgramRun dump = test::runProgram(cli, {QStringLiteral("dump"), written});
        ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
        EXPECT_TRUE(dump.out.contains("b.mp3")) << c.signalNumber << ": " << dump.out.toStdString();
    }
}

// Four ways to end, one pattern: play about three of A's four seconds, perhaps move on to B, end
// the program, then make the same checks on A's entry. They share one display and one session
// manager, which the cases' functions use by reference.
TEST(QuitSignals, WhatWasHeardIsWrittenWhenTheUserMovesOnAndEndsOrClosesAtOnce)
{
    PrivateDisplay display;
    if (!display.isOpen())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    SessionManager desktop;
    ASSERT_FALSE(desktop.address().isEmpty());
    const QString title = QStringLiteral("s.listra");
    struct Case {
        const char *name;
        bool movesOn; // to B, with a zero dropped in A first
        bool logsOut; // the program lives on the desktop's session manager
        std::function<void(QProcess &)> end;
    } cases[] = {
        {"Ctrl+Q just after moving on", true, false, [&](QProcess &) { EXPECT_TRUE(display.type(title, {"ctrl+q"})); }},
        {"SIGTERM just after moving on", true, false,
         [](QProcess &listra) { ::kill(pid_t(listra.processId()), SIGTERM); }},
        {"the logout just after moving on", true, true,
         [&](QProcess &listra) {
             EXPECT_TRUE(desktop.logOut());
             // What the desktop does to a program still there once everyone has saved.
             listra.kill();
         }},
        {"Ctrl+W while playing", false, false,
         [&](QProcess &listra) {
             // Closing the session changes the window title to plain "Listra". Waiting for that
             // title puts the close before the signal, which then only ends a program with no
             // session open.
             EXPECT_TRUE(display.type(title, {"ctrl+w"}));
             EXPECT_TRUE(display.xdotool({"search", "--sync", "--name", "^Listra$"}));
             ::kill(pid_t(listra.processId()), SIGTERM);
         }},
    };
    for (const Case &c : cases) {
        QTemporaryDir home;
        // The file name is also the window title by which type() finds the window.
        const QString session = home.filePath(title);
        {
            Playlist playlist;
            for (const char *name : {"A.mp3", "B.mp3"})
                playlist.add(QUrl::fromLocalFile(test::makeTone(home.filePath(name), 4.0)));
            ASSERT_EQ(playlist.items().size(), 2);
            ASSERT_TRUE(playlist.save(session));
        }
        QProcess listra;
        QProcessEnvironment env = environmentIn(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name());
        // A session manager named in the environment is taken out, so that the program doesn't
        // register with the real desktop. Only the logout case gets an address, that of the test's
        // own manager.
        env.remove(QStringLiteral("SESSION_MANAGER"));
        if (c.logsOut)
            env.insert(QStringLiteral("SESSION_MANAGER"), desktop.address());
        listra.setProcessEnvironment(env);
        listra.setProcessChannelMode(QProcess::ForwardedChannels);
        listra.start(program, {session});
        ASSERT_TRUE(listra.waitForStarted());
        // The manager answers only while it is being served, so the registration is handled here;
        // logOut() needs the client it leaves behind.
        if (c.logsOut) {
            ASSERT_TRUE(desktop.serveUntil([&] { return desktop.hasClient(); }, 20000)) << c.name;
        }

        // Three of A's four seconds heard: a play.
        ASSERT_TRUE(display.type(title, {"space"})) << c.name;
        QThread::msleep(3000);
        if (c.movesOn) {
            // A zero, then B made current from the keyboard: into the list, a page down. The end
            // follows as soon as B is current (the state file says so), long before the write of
            // A's listening was due.
            ASSERT_TRUE(display.type(title, {"z", "Tab", "Tab", "Next"})) << c.name;
            const QString stateFile = home.filePath("data/org.listra.Listra/state.plist");
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    const Result<std::optional<AppState>> state = readAppState(stateFile);
                    // Index 1 is B, the second entry added.
                    return state && *state && (*state)->currentEntryIndex == std::optional<qint64>(1);
                },
                10000))
                << c.name;
        }
        c.end(listra);
        ASSERT_TRUE(listra.waitForFinished(20000)) << c.name;
        // In the logout case the program was killed after it had saved, so its exit code says
        // nothing.
        if (!c.logsOut) {
            EXPECT_EQ(listra.exitCode(), 0) << c.name;
        }

        const QJsonObject a = dumped(session).value("playlist").toArray().at(0).toObject();
        // Exactly one: the play is neither lost nor counted twice, once at moving on and again at
        // the end.
        EXPECT_EQ(a.value("playedDates").toArray().size(), 1) << c.name;
        EXPECT_FALSE(a.value("prevTimeRangeSet").toObject().value("ranges").toArray().isEmpty()) << c.name;
        EXPECT_EQ(a.value("zeros").toArray().size(), c.movesOn ? 1 : 0) << c.name;
        QFile log(home.filePath("state/org.listra.listra.log.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
        // Looks for a percentage followed by the title, such as "75% A" for three of four seconds.
        // The number is left open because the time heard varies with the speed of the machine.
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QRegularExpression(QStringLiteral("\\d+% A"))))
            << c.name;
    }
}

} // namespace
