// The window driven from the desktop around it, as a user's desktop would: the media controls
// through playerctl on the private session bus, and gamepads (SDL's virtual controllers).
#include "app/appdelegate.h"
#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/mainwindow.h"
#include "app/playlisteditor.h"
#include "app/scriptedprompter.h"
#include "app/sessioncontroller.h"
#include "common/sdlsubsystemlock.h"
#include "controls/notifierview.h"
#include "controls/transport.h"
#include "controls/transportviewcontroller.h"
#include "model/appstate.h"
#include "model/playlist.h"
#include "platform/mprisservice.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualgamepad.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

using namespace listra;
using listra::test::Window;

namespace {

// Fixture for the window seen from the desktop: the media files are made once for the whole suite,
// and each test builds its own Window. The tests of a desktop service name that service in the
// Window's constructor, add their files first and only then call startDesktopServices, so what the
// bus or the gamepads meet is a window with a session already in it.
class DesktopTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        // Lesson 1 is long enough for a seek to 30 s to land well inside it; Lesson 2 mostly
        // serves as the entry after it, so two seconds will do.
        makeMedia({{"lessons/Lesson 1.mp3", 40.0}, {"lessons/Lesson 2.mp3", 2.0}});
        const QString cover = media->filePath("cover.png");
        // A single blue frame, which the next command puts into the MP3 as its cover.
        test::runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:s=64x64", "-frames:v", "1", cover});
        QDir(media->path()).mkpath("tagged");
        // The two maps take the tone and the picture into one file, and the picture is copied
        // without encoding it again. The title differs from the file name 07, so a title made from
        // the name would not pass for the tag.
        test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=3", "-i", cover, "-map", "0", "-map", "1", "-c:v", "copy",
                         "-metadata", "title=Leçon 7", "-metadata", "artist=Anne Lecteur", "-metadata",
                         "album=Cours du soir", "-metadata", "track=7/20", media->filePath("tagged/07.mp3")});
    }
    static void addLessons(Window &w) { addFolder(w, "lessons", 2); }
};

// Seeked as another program on the bus hears it.
class SeekedListener final : public QObject {
    Q_OBJECT
public:
    // In microseconds, the unit MPRIS uses for positions, so 30 s arrives as 30000000.
    QList<qlonglong> positions;
public slots:
    // Connected by its signature string, which needs a slot known to the meta-object system; hence
    // Q_OBJECT here and the moc include at the end of the file.
    void seeked(qlonglong position) { positions.append(position); }
};

TEST_F(DesktopTest, MediaControlsDriveTheListening)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    Window w(MainWindow::DesktopService::mediaControls);
    addLessons(w);
    w.window.startDesktopServices();
    const QString name = w.window.mediaControls()->busName();
    // Only the beginning is compared, so a name that carries a suffix passes too.
    ASSERT_TRUE(name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.listra"))) << name.toStdString();
    // playerctl knows a player by the part of its bus name after the MPRIS prefix, suffix
    // included, so the commands below reach this window and no other player on the bus.
    const QString player = name.mid(QStringLiteral("org.mpris.MediaPlayer2.").size());
    const auto playerctl = [&](const QStringList &arguments) {
        // The service that has to answer lives in this process. A wait that blocked its event loop
        // would leave playerctl without a reply.
        const test::ProgramRun run = test::runProgramServing(QStringLiteral("playerctl"),
                                                             QStringList{QStringLiteral("-p"), player} + arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
        return QString::fromUtf8(run.out).trimmed();
    };

    // A connection of its own makes the signal travel over the bus. It is kept by Qt under the
    // name given here until it is disconnected by that name at the end of the test.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener"));
    SeekedListener listener;
    // Subscribed before the position is set, or the signal for that seek would be missed.
    ASSERT_TRUE(other.connect(name, QString::fromLatin1(MprisService::objectPath),
                              QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"), &listener,
                              SLOT(seeked(qlonglong))));

    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("Lesson 1"));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    playerctl({QStringLiteral("play-pause")});
    ASSERT_TRUE(w.player().isPlaying());
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    playerctl({QStringLiteral("position"), QStringLiteral("30")});
    // The player is running, so the time has moved a little past 30 s when it is read; the half
    // second allows for that.
    EXPECT_NEAR(w.player().time(), 30.0, 0.5);
    // The signal comes in through the event loop, possibly after playerctl has ended, so it is
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !listener.positions.isEmpty(); }));
    EXPECT_NEAR(double(listener.positions.last()) / 1e6, 30.0, 0.5);

    // Pause is the Pause command, with its step back.
    playerctl({QStringLiteral("play-pause")});
    EXPECT_FALSE(w.player().isPlaying());
    const double paused = w.player().time();
    // The pause comes shortly after the seek to 30 s. The bounds leave room for a step back of up
    // to about one and a half seconds and for a little playing before it.
    EXPECT_GT(paused, 28.5);
    EXPECT_LT(paused, 30.5);
    playerctl({QStringLiteral("pause")});
    // Compared exactly: even a small second step back would show.
    EXPECT_DOUBLE_EQ(w.player().time(), paused) << "a pause of what is paused steps back again";

    playerctl({QStringLiteral("volume"), QStringLiteral("0.3")});
    // The one change is looked for in the transport, in the slider and in what the bus reports
    // back, so none of the three can lag behind the others.
    EXPECT_FLOAT_EQ(w.window.transport().volume(), 0.3f);
    EXPECT_NEAR(w.window.view().transportViewController()->volumeSliderValue(), 0.3, 1e-3);
    EXPECT_NEAR(playerctl({QStringLiteral("volume")}).toDouble(), 0.3, 1e-3);

    // The rate goes to the nearest of the transport's steps, which the panel shows.
    QDBusMessage setRate = QDBusMessage::createMethodCall(name, QString::fromLatin1(MprisService::objectPath),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
    // Set takes the interface, the property and a variant. Without the QDBusVariant wrapper the
    // value would be sent as a bare double and the call would not match that signature.
    setRate << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Rate")
            << QVariant::fromValue(QDBusVariant(1.2));
    // Sent without blocking, because the reply has to come from this same thread's event loop,
    // which the wait below keeps running.
    const QDBusPendingCall rateSet = other.asyncCall(setRate);
    ASSERT_TRUE(test::waitUntil([&] { return rateSet.isFinished(); }));
    EXPECT_FALSE(rateSet.isError()) << rateSet.error().message().toStdString();
    // Steps are counted in 45ths of the normal rate: 1.2 × 45 = 54, and the player gets 54 / 45 =
    // 1.2 back.
    EXPECT_EQ(w.window.transport().rate(), 54);
    EXPECT_EQ(w.window.view().transportViewController()->rateSlider()->value(), 54);
    EXPECT_FLOAT_EQ(w.player().rate(), 54.0f / 45.0f);

    playerctl({QStringLiteral("next")});
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    // The window's title has changed already, but the metadata on the bus may follow a little
    // later, so it is asked for until it agrees.
    ASSERT_TRUE(test::waitUntil([&] {
        return playerctl({QStringLiteral("metadata"), QStringLiteral("title")}) == QStringLiteral("Lesson 2");
    }));
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
}

// Twenty calls to open the same session arrive while the first one's question may still be open.
// Each has to be answered within its own second, without waiting for the user, and together they
// may raise one question.
TEST_F(DesktopTest, SessionsHandedOverTheBusAreAnsweredAtOnceAndAskOnce)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    Window w(MainWindow::DesktopService::mediaControls);
    addLessons(w); // an untitled session with changes: opening another asks first
    w.window.startDesktopServices();
    const QString name = w.window.mediaControls()->busName();
    const QString course = media->filePath(QStringLiteral("Course.listra"));
    {
        // Made with a playlist apart from the window's. It holds one entry against the window's
        // two, so the count at the end tells which session is open.
        Playlist other;
        other.add(QUrl::fromLocalFile(media->filePath(QStringLiteral("lessons/Lesson 2.mp3"))));
        ASSERT_TRUE(other.save(course));
    }
    // The question stays open a while, as a dialog would, with the event loop going on.
    w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    // Longer than the one second each call waits for its reply, so an OpenUri that answered only
    // after the question would time out. qWait keeps events going, which lets later calls come in
    // while the question is open.
    w.prompter.setWhileAsking([] { QTest::qWait(1500); });
    for (int call = 0; call < 20; ++call) {
        const test::ProgramRun run = test::runProgramServing(
            QStringLiteral("gdbus"),
            {"call", "--session", "--timeout", "1", "--dest", name, "--object-path", MprisService::objectPath, "--method",
             "org.mpris.MediaPlayer2.Player.OpenUri", QUrl::fromLocalFile(course).toString(QUrl::FullyEncoded)});
        // gdbus ends with a code other than 0 when the call fails or its timeout passes.
        EXPECT_EQ(run.exitCode, 0) << "call " << call << ": " << run.err.toStdString();
    }
    ASSERT_TRUE(test::waitUntil([&] { return w.session().sessionURL() == QUrl::fromLocalFile(course); }, 10000));
    // Time for a second question to turn up, if one of the later calls were to ask again.
    QTest::qWait(500);
    EXPECT_EQ(w.prompter.questionsAsked(), 1);
    EXPECT_EQ(w.playlist().items().size(), 1);
}

TEST_F(DesktopTest, TheMediaKeysActInTheWindowItself)
{
    // No desktop daemon here takes the keys first: the window gets them.
    Window w;
    addLessons(w);
    // Key presses become the window's commands only while it is the active window, so it is made
    // active without relying on a window manager.
    QApplication::setActiveWindow(&w.window);
    w.view().setFocus();
    // Keys without a character: QTest's own clicks would look for one.
    const auto press = [&](Qt::Key key) {
        QTest::sendKeyEvent(QTest::Press, &w.window, key, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, &w.window, key, QString(), Qt::NoModifier);
    };
    press(Qt::Key_MediaPlay);
    ASSERT_TRUE(w.player().isPlaying());
    press(Qt::Key_MediaPause);
    ASSERT_FALSE(w.player().isPlaying());
    const double paused = w.player().time();
    press(Qt::Key_MediaStop);
    // Stop on a paused player has to leave the position where it is: neither back at the start nor
    // another step back.
    EXPECT_DOUBLE_EQ(w.player().time(), paused) << "a pause of what is paused steps back again";
    // Play is Play or Pause, as on most keyboards.
    press(Qt::Key_MediaPlay);
    EXPECT_TRUE(w.player().isPlaying());
    press(Qt::Key_MediaPlay);
    EXPECT_FALSE(w.player().isPlaying());

    press(Qt::Key_MediaNext);
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    press(Qt::Key_MediaNext);
    // Lesson 2 is the last entry, so Next stays there and does not go round to Lesson 1.
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    press(Qt::Key_MediaPrevious);
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 1"));
}

TEST_F(DesktopTest, MediaControlsShowTheTagsAndACoverFileThatExists)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    Window w(MainWindow::DesktopService::mediaControls);
    addFolder(w, "tagged", 1);
    w.window.startDesktopServices();
    const QString player = w.window.mediaControls()->busName().mid(QStringLiteral("org.mpris.MediaPlayer2.").size());
    const auto metadata = [&](const char *key) {
        // The exit code is not checked: a key may be missing at first, and the wait below then
        // just asks again.
        const test::ProgramRun run = test::runProgramServing(
            QStringLiteral("playerctl"), {QStringLiteral("-p"), player, QStringLiteral("metadata"), QString::fromLatin1(key)});
        return QString::fromUtf8(run.out).trimmed();
    };
    // The artist stands for all the tags here. Once it can be read, the others are checked without
    // a wait of their own.
    ASSERT_TRUE(test::waitUntil([&] { return metadata("xesam:artist") == "Anne Lecteur"; }, 10000));
    EXPECT_EQ(metadata("xesam:title"), "Leçon 7");
    EXPECT_EQ(metadata("xesam:album"), "Cours du soir");
    // The file's tag is 7/20, the track and the total; MPRIS wants the track number alone.
    EXPECT_EQ(metadata("xesam:trackNumber"), "7");
    const QUrl art(metadata("mpris:artUrl"));
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    // A program that shows the cover opens the file by itself, so the URL has to lead to a real
    // file on disk.
    EXPECT_TRUE(QFileInfo(art.toLocalFile()).isFile());
    EXPECT_TRUE(art.toLocalFile().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + "/org.listra.Listra/covers/"));

    // The types the player opens are those of the formats table, the newer ones among them.
    QDBusMessage get = QDBusMessage::createMethodCall(w.window.mediaControls()->busName(),
                                                      QString::fromLatin1(MprisService::objectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("SupportedMimeTypes");
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("types"));
    const QDBusPendingCall asked = other.asyncCall(get);
    ASSERT_TRUE(test::waitUntil([&] { return asked.isFinished(); }));
    // Get answers with a variant, which is unwrapped before it is cast to a list. A reply without
    // one gives an empty list, and each of the checks below then fails with the type it missed.
    const QStringList types = qdbus_cast<QStringList>(asked.reply().arguments().value(0).value<QDBusVariant>().variant());
    for (const char *type : {"audio/mpeg", "audio/x-ms-wma", "audio/x-matroska", "audio/ac3", "audio/vnd.dts", "audio/x-aiff"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    QDBusConnection::disconnectFromBus(QStringLiteral("types"));
}

TEST_F(DesktopTest, AGamepadPlaysPausesAndSavesTheStateAfterEveryPress)
{
    {
        // Held just for SDL's start and released at the end of the block, before the pads and the
        // window are made.
        const std::lock_guard guard(sdlSubsystemLock());
        // Has to come before SDL starts. Otherwise SDL takes over SIGINT and SIGTERM and turns
        // them into quit events, and Ctrl-C may no longer end the test.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    // Both pads exist before the window starts its services, so it finds them at the start. One is
    // used to play and the other to pause, which shows that the window listens to both.
    test::VirtualGamepad one("Listra Test Pad One");
    test::VirtualGamepad two("Listra Test Pad Two");
    Window w(MainWindow::DesktopService::gameControllers);
    addLessons(w);
    NotifierView *notifier = w.window.view().notifierView();
    w.window.startDesktopServices();
    // The notifier's picture is the sign that a pad has been noticed; a button pressed earlier
    // could go unheard.
    ASSERT_TRUE(test::waitUntil([&] { return notifier->imageName() == QStringLiteral("8bitdoNotifier"); }));

    two.press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(test::waitUntil([&] { return w.player().isPlaying(); }));
    // The time moving on shows that sound is really being played, not merely that the player is
    // marked as playing.
    ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 1.5; }, 8000));
    one.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    ASSERT_TRUE(test::waitUntil([&] { return !w.player().isPlaying(); }));
    EXPECT_EQ(notifier->imageName(), QStringLiteral("pauseNotifier"));

    // Up at full volume changes nothing, and the state is written all the same (a state file
    // names a session file).
    w.run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(media->filePath("pad.listra")); }));
    ASSERT_TRUE(test::waitUntil([&] { return w.window.session().sessionURL().has_value(); }));
    w.window.transport().setVolume(1.0f);
    // Removed after the session is saved and the volume set, so a state file found later was
    // written after this point. The volume is already at its maximum, so the press itself has
    // nothing to change.
    QFile::remove(stateFilePath());
    one.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(stateFilePath()); }));
    EXPECT_FLOAT_EQ(w.window.transport().volume(), 1.0f);
}

} // namespace

#include "desktop_test.moc"
