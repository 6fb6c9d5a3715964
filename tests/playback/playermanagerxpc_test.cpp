// The service-backed player against the real service on the private bus.

#include "playback/playermanagerdelegate.h"
#include "playback/playermanagerxpc.h"

#include "model/playlistentry.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace listra {
namespace {

using test::waitUntil;

// Counts the calls and remembers the position each write showed from inside.
class RecordingDelegate final : public PlayerManagerDelegate {
public:
    explicit RecordingDelegate(PlayerManager &player) : _player(player) {}
    void playerTimeDidChange() override { seenTimes.push_back(_player.time()); }
    void playerDidFinishPlaying() override { ++finished; }

    std::vector<double> seenTimes;
    int finished = 0;

private:
    PlayerManager &_player;
};

std::vector<TimeRange> rangesOf(const PlaylistEntry &entry)
{
    return entry.currentTimeRangeSet() ? entry.currentTimeRangeSet()->ranges() : std::vector<TimeRange>{};
}

class PlayerManagerXPCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
            GTEST_SKIP() << "needs the private session bus of scripts/test";
        _entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(QStringLiteral("/nowhere/lecture.mp3")));
    }

    // Waits until every reply to what the player sent so far has been handled: the service
    // answers one client in order, so the answer to a pause sent now comes after them all.
    static void settle(PlayerManagerXPC &player)
    {
        player.setPreviewing(true);
        player.pause();
        ASSERT_TRUE(waitUntil([&] { return player.desiredTime() == 0; }, 10000));
    }

    PlaylistEntryPtr _entry;
};

TEST_F(PlayerManagerXPCTest, WritingTimeWhileStoppedOnlyClampsBelowAndNotifies)
{
    PlayerManagerXPC player;
    ASSERT_TRUE(player.hasService());
    RecordingDelegate delegate(player);
    player.setDelegate(&delegate);
    player.setEntry(_entry);

    const std::vector<std::pair<double, double>> writes = {
        {-2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {12.5, 12.5}, {10000, 10000}, {0, 0}, {7, 7},
    };
    std::vector<double> expected;
    for (const auto &[written, stored] : writes) {
        player.setTime(written);
        EXPECT_EQ(player.time(), stored) << "wrote " << written;
        EXPECT_FALSE(player.suspended());
        expected.push_back(stored);
    }
    EXPECT_EQ(delegate.seenTimes, expected);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(rangesOf(*_entry).empty());
}

TEST_F(PlayerManagerXPCTest, StartOpensAPlayedRangeAndPreviewDoesNot)
{
    PlayerManagerXPC recorded;
    recorded.setEntry(_entry);
    recorded.setTime(3);
    recorded.start();
    EXPECT_TRUE(recorded.isPlaying());
    EXPECT_FALSE(recorded.previewing());
    EXPECT_EQ(rangesOf(*_entry), (std::vector<TimeRange>{{3, 3}}));

    auto other = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(QStringLiteral("/nowhere/other.mp3")));
    PlayerManagerXPC previewed;
    previewed.setEntry(other);
    previewed.setTime(3);
    previewed.preview();
    EXPECT_TRUE(previewed.isPlaying());
    EXPECT_TRUE(rangesOf(*other).empty());
}

TEST_F(PlayerManagerXPCTest, ReadingTimeWhilePlayingAnswersTheStoredValueAndAsksAgain)
{
    PlayerManagerXPC player;
    player.setTime(7);
    player.preview();
    ASSERT_TRUE(player.isPlaying());

    EXPECT_EQ(player.time(), 7);
    // The service keeps no position of its own and reports 0; a later read shows it.
    ASSERT_TRUE(waitUntil([&] { return player.desiredTime() == 0; }, 10000));
    EXPECT_EQ(player.time(), 0);
}

TEST_F(PlayerManagerXPCTest, AnswerToAnEarlierRequestDoesNotUndoANewerPosition)
{
    PlayerManagerXPC player;
    player.setEntry(_entry);
    player.setTime(5);
    player.start();
    _entry->record(9);

    // A write while playing stops the sound (asking where it stopped) and starts again at 20.
    player.setTime(20);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.time(), 20);

    settle(player);
    // The stop answer came after the sound had restarted at 20, so it neither moved the
    // position back nor recorded a stretch the user never heard.
    EXPECT_EQ(rangesOf(*_entry), (std::vector<TimeRange>{{5, 9}, {20, 20}}));
}

// A player service with a clock of its own: a write sets it, and it says where it stands.
class ClockService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.listra.Listra_PlayerXPCProtocol")
public:
    double clock = 0;
    bool started = false;

public slots:
    Q_SCRIPTABLE qlonglong setTime(double seconds)
    {
        clock = seconds;
        return 0;
    }
    Q_SCRIPTABLE qlonglong stop() { return 0; }
    Q_SCRIPTABLE qlonglong start()
    {
        started = true;
        return 0;
    }
    Q_SCRIPTABLE qlonglong setURL(const QString &) { return 0; }
    Q_SCRIPTABLE double getTime() { return clock; }
};

TEST_F(PlayerManagerXPCTest, TheStopOfASeekEndsWhatWasHeardBeforeItWhenItsAnswerComesLate)
{
    const QString name = QStringLiteral("org.listra.test.P%1.Clock").arg(QCoreApplication::applicationPid());
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("clock-service"));
    ClockService service;
    ASSERT_TRUE(own.registerObject(QStringLiteral("/org/listra/Listra_PlayerXPC"), &service,
                                   QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(own.registerService(name));

    PlayerManagerXPC player(name, QDBusConnection::sessionBus());
    ASSERT_TRUE(player.hasService());
    player.setEntry(_entry);
    player.setTime(5);
    player.start();
    ASSERT_TRUE(waitUntil([&] { return service.started; }, 10000));
    service.clock = 9.5; // the sound played on

    // The seek's stop asks where the sound stopped; the answer comes after the start at 20.
    player.setTime(20);
    const std::vector<TimeRange> heard{{5, 9.5}, {20, 20}};
    EXPECT_TRUE(waitUntil([&] { return rangesOf(*_entry) == heard; }, 10000));
    EXPECT_EQ(player.desiredTime(), 20) << "the late answer does not move the position back";
    QDBusConnection::disconnectFromBus(own.name());
}

TEST_F(PlayerManagerXPCTest, PauseTakesThePositionTheServiceReports)
{
    PlayerManagerXPC player;
    player.setEntry(_entry);
    player.setTime(5);
    player.start();
    _entry->record(9);

    player.pause();
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return player.desiredTime() == 0; }, 10000));
    // The stop position (0 from this service) ends what was heard; an earlier time than the
    // open range's end begins a point there.
    EXPECT_EQ(rangesOf(*_entry), (std::vector<TimeRange>{{0, 0}, {5, 9}}));
}

TEST_F(PlayerManagerXPCTest, PauseInPreviewRecordsNothing)
{
    PlayerManagerXPC player;
    player.setEntry(_entry);
    player.setTime(5);
    player.preview();
    player.pause();
    ASSERT_TRUE(waitUntil([&] { return player.desiredTime() == 0; }, 10000));
    EXPECT_TRUE(rangesOf(*_entry).empty());
}

TEST_F(PlayerManagerXPCTest, LengthRateAndVolumeOfTheContractComeFromWhatThisSideStores)
{
    PlayerManagerXPC player;
    PlayerManager &contract = player;
    // No length of its own: nothing is ever near the end, and writes have no upper bound.
    EXPECT_EQ(contract.duration(), std::numeric_limits<double>::infinity());

    EXPECT_FLOAT_EQ(contract.rate(), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, int>> rates = {{0.8f, 36}, {2.0f, 90}, {0.51f, 23}, {nan, 23}};
    for (const auto &[written, rpm] : rates) {
        contract.setRate(written);
        EXPECT_EQ(player.rpm(), rpm) << "wrote " << written;
    }
    player.setRpm(54);
    EXPECT_FLOAT_EQ(contract.rate(), 1.2f);

    EXPECT_FLOAT_EQ(contract.volume(), 1.0f);
    const std::vector<std::pair<float, float>> volumes = {{0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
    for (const auto &[written, stored] : volumes) {
        contract.setVolume(written);
        EXPECT_FLOAT_EQ(player.storedVolume(), stored) << "wrote " << written;
    }
}

TEST_F(PlayerManagerXPCTest, WithoutAServiceNothingPlaysAndTheStoredPositionServes)
{
    testing::internal::CaptureStdout();
    PlayerManagerXPC player(QStringLiteral("org.listra.test.Nobody_PlayerXPC"), QDBusConnection::sessionBus());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Received error: ", 0), 0u) << printed;
    EXPECT_FALSE(player.hasService());

    player.setEntry(_entry);
    player.play();
    EXPECT_FALSE(player.isPlaying());
    player.setTime(30);
    EXPECT_EQ(player.time(), 30);
    EXPECT_TRUE(rangesOf(*_entry).empty());
}

TEST_F(PlayerManagerXPCTest, ANameWithoutThePlayerProtocolIsNoService)
{
    // Someone else's program holding a name, exporting no player.
    const QString name = QStringLiteral("org.listra.test.P%1.NotAPlayer").arg(QCoreApplication::applicationPid());
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("not-a-player"));
    QObject plain;
    ASSERT_TRUE(other.registerObject(QStringLiteral("/org/listra/Listra_PlayerXPC"), &plain,
                                     QDBusConnection::ExportScriptableContents));
    ASSERT_TRUE(other.registerService(name));

    PlayerManagerXPC player(name, QDBusConnection::sessionBus());
    EXPECT_TRUE(waitUntil([&] { return !player.hasService(); }, 10000));
    player.play();
    EXPECT_FALSE(player.isPlaying());
    QDBusConnection::disconnectFromBus(other.name());
}

// A bus of its own with the limits of a locked-down system bus: few calls of one connection may
// wait for their replies at a time. It activates the build's player service, which leaves soon
// after its last client.
class LimitedBus {
public:
    explicit LimitedBus(int maxRepliesPerConnection)
    {
        const QString config = _dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <servicedir>%2</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
  <limit name="max_replies_per_connection">%3</limit>
</busconfig>
)")
                       .arg(_dir.path(), QStringLiteral(LISTRA_BINARY_DIR "/dbus-services"))
                       .arg(maxRepliesPerConnection)
                       .toUtf8());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LISTRA_PLAYER_SERVICE_IDLE_MS"), QStringLiteral("100"));
        _daemon.setProcessEnvironment(environment);
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--config-file=") + config});
        if (_daemon.waitForStarted() && _daemon.waitForReadyRead(5000))
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~LimitedBus()
    {
        // The service goes once its last client has left; then the bus can.
        std::optional<uint> service;
        if (_connected) {
            {
                const QDBusReply<uint> pid = QDBusConnection(_name).interface()->servicePid(
                    QString::fromLatin1(PlayerManagerXPC::defaultServiceName));
                if (pid.isValid())
                    service = pid.value();
            }
            QDBusConnection::disconnectFromBus(_name);
        }
        if (service)
            waitUntil([&] { return !QDir(QStringLiteral("/proc/%1").arg(*service)).exists(); }, 5000);
        _daemon.terminate();
        _daemon.waitForFinished();
    }
    LimitedBus(const LimitedBus &) = delete;
    LimitedBus &operator=(const LimitedBus &) = delete;

    QDBusConnection connect()
    {
        _connected = !_address.isEmpty();
        return QDBusConnection::connectToBus(_address, _name);
    }

private:
    QTemporaryDir _dir;
    QProcess _daemon;
    QString _address;
    const QString _name = QStringLiteral("limited-bus");
    bool _connected = false;
};

TEST(PlayerManagerXPCOnALimitedBus, AThousandSeeksWhilePlayingLeaveTheBusAnswering)
{
    // The reference limit of a system bus: the 129th call waiting for a reply is refused.
    LimitedBus bus(128);
    QDBusConnection connection = bus.connect();
    ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
    const QString service = QString::fromLatin1(PlayerManagerXPC::defaultServiceName);
    const QDBusMessage ask = QDBusMessage::createMethodCall(service, QStringLiteral("/org/listra/Listra_PlayerXPC"),
                                                            QStringLiteral("org.listra.Listra_PlayerXPCProtocol"),
                                                            QStringLiteral("getTime"));
    testing::internal::CaptureStdout();
    int answered = 0;
    {
        PlayerManagerXPC player(service, connection);
        player.setTime(1);
        player.start();
        for (int seek = 0; seek < 1000; ++seek) {
            player.setTime(double(seek % 60));
            // Asking in between, as a reading of the position does: the service answers in order,
            // so every reply the player waits for has come back by then.
            const QDBusMessage answer = connection.call(ask, QDBus::Block, 5000);
            if (answer.type() != QDBusMessage::ReplyMessage) {
                ADD_FAILURE() << "seek " << seek << ": " << answer.errorName().toStdString();
                break;
            }
            ++answered;
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(player.isPlaying());
        player.pause();
        waitUntil([] { return false; }, 100);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answered, 1000);
    EXPECT_EQ(printed.find("Received error"), std::string::npos) << printed;
}

} // namespace
} // namespace listra

#include "playermanagerxpc_test.moc"
