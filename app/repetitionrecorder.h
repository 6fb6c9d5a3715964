#pragma once

#include <functional>

namespace listra {

// Records the listener repeating a phrase in a drill pause, and plays the recording back once.
// The recording stays in memory. A recorder that cannot record (no input, a refused one) says
// so where the user sees it and plays back nothing. Main thread.
class RepetitionRecorder {
public:
    virtual ~RepetitionRecorder() = default;

    virtual void startRecording() = 0;
    // Ends the recording and plays it back; `heard` runs once the playback has been heard (at
    // once when there is nothing to play).
    virtual void playBack(std::function<void()> heard) = 0;
    // Ends a recording or its playback; `heard` is not called.
    virtual void cancel() = 0;
};

} // namespace listra
