/*
 * Helpers shared by the tests: they make audio files, run other programs, wait with the event loop
 * running, and measure or provide a tone. Files come from ffmpeg or are written byte by byte, and
 * both ways answer an absolute path, or an empty string on failure. The sound server is reached
 * through pactl, run by runProgram(). ToneInput holds a server module for its lifetime and steers
 * this process's recordings to it through the environment.
 */
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace listra::test {

QString fixturePath(const QString &name)
{
    return QStringLiteral(LISTRA_SOURCE_DIR "/tests/fixtures/") + name;
}

// False when ffmpeg cannot start, takes over two minutes, crashes or exits with an error. Its own
// messages go to the test's error output. An existing target file is overwritten, and standard
// input is left alone.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                              QStringLiteral("-y")}
                      + arguments);
    if (!process.waitForFinished(120000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString makeTone(const QString &path, double seconds, int sampleRate, int channels, double frequency)
{
    // The duration is written with six fixed decimals, so that a very short one does not turn into
    // exponent notation: 0.00001 becomes 0.000010.
    const QString source = QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                               .arg(frequency)
                               .arg(sampleRate)
                               .arg(seconds, 0, 'f', 6);
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                    QStringLiteral("-ac"), QString::number(channels), path}))
        return {};
    return QFileInfo(path).absoluteFilePath();
}

// Writes 16-bit PCM. The samples are interleaved and their count covers all channels together.
QString writeWav(const QString &path, const std::vector<float> &samples, int sampleRate, int channels)
{
    QByteArray wav;
    auto u32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    auto u16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    const auto dataBytes = quint32(samples.size() * 2);
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them
    // count besides the data.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(quint16(channels));
    u32(quint32(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4.
    u32(quint32(sampleRate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    wav.append("data");
    u32(dataBytes);
    // Clamping first keeps a sample beyond full scale from wrapping round to the opposite sign:
    // 1.5 is stored as 32767, and -1.5 as -32767.
    for (float sample : samples)
        u16(quint16(qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        return {};
    return QFileInfo(path).absoluteFilePath();
}

// Gives a child process its own XDG folders below home and a sound server address with nothing
// behind it, so that it neither touches the user's files there nor plays through the server the
// tests use. The rest of the environment is inherited.
QProcessEnvironment programEnvironmentIn(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/listra-test/native"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("none"));
    return env;
}

// Blocks without running this process's event loop. A program that needs answers from this process
// while it runs has to go through runProgramServing() instead.
ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun runProgramServing(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // waitUntil() runs the event loop, which both serves the program's requests and lets QProcess
    // notice that it has ended.
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        // Waits for the killed program to be gone before its output is read; the exit code is then
        // -1, as it is after a crash.
        process.waitForFinished();
    }
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The condition is tried before the deadline, so one that already holds succeeds even with a
// timeout of 0. A condition that is never true makes a plain pause during which events are still
// handled.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning.
        QThread::msleep(1);
    }
    return true;
}

// Listens to the first channel only. With fewer than two frames the frequency keeps its default.
ToneHeard hearTone(const std::vector<float> &interleaved, int channels, int sampleRate)
{
    ToneHeard heard;
    const auto step = std::size_t(channels);
    const std::size_t count = interleaved.size() / step;
    int crossings = 0;
    for (std::size_t i = 0; i < count; ++i) {
        heard.peak = std::max(heard.peak, std::fabs(interleaved[i * step]));
        if (i > 0 && (interleaved[(i - 1) * step] < 0) != (interleaved[i * step] < 0))
            ++crossings;
    }
    // Sign changes are counted in both directions, two per period: 880 of them in one second make
    // 440 Hz.
    if (count > 1)
        heard.hz = crossings / 2.0 / (double(count) / sampleRate);
    return heard;
}

ToneInput::ToneInput(double hz)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return;
    const QString pactl = QStringLiteral("pactl");
    // A new source would become the default one and take the streams of the default along:
    // the recorder that keeps the test server's sink busy among them.
    const ProgramRun current = runProgram(pactl, {QStringLiteral("get-default-source")}, 10000);
    if (current.exitCode != 0)
        return;
    // Naming the current default explicitly makes it a fixed choice, which the source loaded below
    // does not displace.
    runProgram(pactl, {QStringLiteral("set-default-source"), QString::fromUtf8(current.out).trimmed()}, 10000);
    // The process id keeps test programs running side by side from claiming the same source name.
    const QString name = QStringLiteral("listra_tone_%1").arg(::getpid());
    const ProgramRun loaded =
        runProgram(pactl,
                   {QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                    QStringLiteral("source_name=%1").arg(name), QStringLiteral("rate=44100"),
                    QStringLiteral("frequency=%1").arg(hz)},
                   10000);
    if (loaded.exitCode != 0)
        return;
    // pactl prints the index of the loaded module, which unloading needs. It stays empty after any
    // earlier return, and the destructor then has nothing to undo.
    _module = QString::fromUtf8(loaded.out).trimmed();
    _name = name;
    // Read by libpulse as the default input of this process's record streams.
    qputenv("PULSE_SOURCE", _name.toUtf8());
}

ToneInput::~ToneInput()
{
    if (_module.isEmpty())
        return;
    // The variable goes first, so that no new recording is pointed at a source about to vanish.
    qunsetenv("PULSE_SOURCE");
    runProgram(QStringLiteral("pactl"), {QStringLiteral("unload-module"), _module}, 10000);
}

int recordStreamsOfThisProcess()
{
    const ProgramRun listed =
        runProgram(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")}, 10000);
    // The closing quote belongs to the search text: without it, process 12 would also count the
    // streams of process 123.
    return int(QString::fromUtf8(listed.out).count(QStringLiteral("application.process.id = \"%1\"").arg(::getpid())));
}

} // namespace listra::test
