#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace listra::test {

// Path of a committed fixture under tests/fixtures.
QString fixturePath(const QString &name);

// Runs ffmpeg with the given arguments (after "-v error -y"); true on success.
// Tests use it to generate audio files of known content.
bool runFfmpeg(const QStringList &arguments);

// Writes a sine tone of the given length into a file whose format follows the suffix.
QString makeTone(const QString &path, double seconds, int sampleRate = 44100, int channels = 1,
                 double frequency = 440.0);

// Writes samples (-1 … 1, channels interleaved) as a 16-bit PCM WAV file; answers the path, or an
// empty text when it could not be written. For sounds ffmpeg's sources do not make.
QString writeWav(const QString &path, const std::vector<float> &samples, int sampleRate = 44100, int channels = 1);

// The environment for the real program run by a test: its XDG folders below `home`, and the
// desktop around it (the sound server, the desktop's name) out of its reach.
QProcessEnvironment programEnvironmentIn(const QString &home);

// What a program run by a test printed and how it ended.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 60000);
// The same, while this process's event loop goes on (a program that calls back into it over the
// bus gets its answers).
ProgramRun runProgramServing(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

// Spins the Qt event loop until the condition holds or the time runs out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// What a stretch of sound is, read from its first channel: the frequency its zero crossings
// give, and its loudest sample.
struct ToneHeard {
    double hz = 0;
    float peak = 0;
};
ToneHeard hearTone(const std::vector<float> &interleaved, int channels, int sampleRate);

// A microphone that plays a sine tone: a source of the private PulseAudio server, made the
// default input of this process's streams while the object lives. Empty name: it could not be
// made (no server).
class ToneInput {
public:
    explicit ToneInput(double hz);
    ~ToneInput();
    ToneInput(const ToneInput &) = delete;
    ToneInput &operator=(const ToneInput &) = delete;
    [[nodiscard]] const QString &name() const { return _name; }

private:
    QString _name;
    QString _module;
};

// How many record streams of this process the sound server has.
int recordStreamsOfThisProcess();

} // namespace listra::test
