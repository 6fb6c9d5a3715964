#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace listra {

// Records the default input of the sound server (PulseAudio, or PipeWire's pulse server) into
// memory: a record stream exists only between start() and stop(), and nothing is ever written
// to disk. The connection to the server is made on the first start(). Main thread.
class PulseRecorder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PulseRecorder)
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;
    // Longer recordings keep their first minute.
    static constexpr int maximumSeconds = 60;

    explicit PulseRecorder(QObject *parent = nullptr);
    ~PulseRecorder() override;

    // Opens a record stream on the default input; what it hears is kept from now on. A stream
    // that cannot be opened is told through `failed`.
    void start();
    // Ends the stream and hands over what was recorded: interleaved float frames at sampleRate,
    // `channels` to a frame. Empty when nothing was.
    [[nodiscard]] std::vector<float> stop();
    [[nodiscard]] bool isRecording() const { return _recording; }

signals:
    // No input could be recorded: no sound server, no input device, or the server refused it.
    void failed(const QString &reason);

private:
    class Engine;
    std::unique_ptr<Engine> _engine;
    bool _recording = false;
    QElapsedTimer _started;
};

} // namespace listra
