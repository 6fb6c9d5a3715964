#pragma once

#include "app/trackdetailsloader.h"
#include "controls/transportdisplay.h"
#include "model/marknavigation.h"
#include "model/phrase.h"
#include "model/playlistentry.h"
#include "model/transcript.h"

#include <memory>
#include <optional>

namespace listra {

// What the listening shows in the window, the transport's confirmations and marks among it.
// Implemented by the main view.
class ListeningDisplay : public TransportDisplay {
public:
    // The position displays for the current entry (null: none) at a position in seconds;
    // `opened` is false when the entry's file could not be opened, and there is no position.
    virtual void showPosition(const PlaylistEntryPtr &entry, bool opened, double seconds) = 0;
    // The info panel: the clock, the file's progress and what is left of the rest break (from
    // 1 down to 0; none while no break runs).
    virtual void refreshInfo(const PlaylistEntryPtr &entry, double seconds, std::optional<double> restLeft) = 0;
    // The current entry changed: its side documents and time-slider markers.
    virtual void showEntry(const PlaylistEntryPtr &entry) = 0;
    // The waveform of the file loaded in the player (null: none).
    virtual void showWaveformOf(const PlaylistEntryPtr &loaded) = 0;
    // Where the phrases of the loaded file start, on its waveform (null: none known yet).
    virtual void showPhrases(const PhraseList *phrases, double durationSeconds) = 0;
    // The transcript of the loaded file (null: none, or not read yet) beside `audioPath`
    // (empty: no file is loaded).
    virtual void showTranscript(const std::shared_ptr<const Transcript> &transcript, const QString &audioPath) = 0;
    // What the loaded file's container says (null: nothing, or not read yet): the tag title and
    // "artist — album" with the heading, the cover beside it, the chapters on the time slider.
    virtual void showTrack(const PlaylistEntryPtr &entry, const std::shared_ptr<const LoadedTrack> &track) = 0;
    // The tick: the cue heard at the position, kept in view while `playing`.
    virtual void followTranscript(double seconds, bool playing) = 0;
    virtual void redrawTimeSlider() = 0;
    // The stretch the loop repeats on the time slider (none: no loop), and the moment it starts
    // again, marked lightly: the full-window confirmations are for the user's own commands.
    virtual void showLoop(std::optional<LoopSpan> span) = 0;
    virtual void markLoopWrap() = 0;
};

} // namespace listra
