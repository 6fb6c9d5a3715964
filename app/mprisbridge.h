#pragma once

#include "platform/mpristarget.h"

#include <functional>

namespace listra {

class ListeningCoordinator;
class MainWindow;
class Transport;

// The desktop's media controls acting on the window: each call runs the command a key or a
// button runs (Play, Pause with its step back, the rate, the main volume, selecting the next
// row), and the state shown is read from the listening and the transport themselves.
class MprisBridge final : public MprisTarget {
public:
    MprisBridge(MainWindow &window, ListeningCoordinator &listening, Transport &transport)
        : _window(window), _listening(listening), _transport(transport)
    {
    }

    // Where a file given through the bus goes (as if handed to the program); unset: nowhere.
    void setFileOpener(std::function<void(const QString &path)> opener) { _openFile = std::move(opener); }

    [[nodiscard]] MprisState state() const override;
    [[nodiscard]] QStringList supportedMimeTypes() const override;
    [[nodiscard]] double positionSeconds() const override;
    void raise() override;
    void quit() override;
    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void seekBy(double seconds) override;
    void setPosition(const QString &trackId, double seconds) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void openUri(const QUrl &uri) override;

private:
    MainWindow &_window;
    ListeningCoordinator &_listening;
    Transport &_transport;
    std::function<void(const QString &)> _openFile;
    // A new number for every entry that becomes current, so a client's SetPosition for a track
    // that has since been left is recognised.
    mutable const void *_trackEntry = nullptr;
    mutable quint64 _trackSerial = 0;
};

} // namespace listra
