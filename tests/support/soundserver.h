#pragma once

// The private PulseAudio server that scripts/test starts, as pactl reads it: for the tests of our
// stream's volume.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace listra::test {

struct Channels {
    QList<int> levels; // one per channel, 65536 at full scale
    bool muted = false;
};

struct SinkInput {
    int index = -1;
    Channels channels;
};

// What pactl printed; a failure fails the test.
QString pactl(const QStringList &arguments);
// The stream of this process, found by its process id.
std::optional<SinkInput> ourSinkInput();
Channels sinkChannels(const QString &sink);
// Waits until our stream reads so: its loudest channel within a unit of `loudest` (0 to 1), the
// quieter one in `proportion` to it, and the mute.
bool ourStreamReads(double loudest, double proportion, bool muted);

} // namespace listra::test
