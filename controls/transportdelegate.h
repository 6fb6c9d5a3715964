#pragma once

#include "model/phrase.h"
#include "model/playlistentry.h"

namespace listra {

class NotifierView;
class PlayerManager;
class Playlist;
class RestTimer;

// What the transport panel needs of the main controller, which owns the player, the session
// and the displays the panel's commands act on. All calls are made on the main thread.
class TransportDelegate {
public:
    virtual ~TransportDelegate() = default;

    [[nodiscard]] virtual PlayerManager &player() = 0;
    [[nodiscard]] virtual Playlist &playlist() = 0;

    // The main volume, 0 to 1. setVolume only stores; applyVolume clamps it and hands it to the
    // player, the system output device and the panel's volume slider.
    [[nodiscard]] virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void applyVolume() = 0;

    // Brings back the entry that has just played to its end, if any, positioned at its end.
    virtual void returnToPreviousEntry() = 0;
    // Settles the entry that has just played to its end, if any.
    virtual void forgetPreviousEntry() = 0;

    virtual void collapseFilesView() = 0;
    // Refreshes the position displays.
    virtual void updateDisplay() = 0;
    // Writes the state file.
    virtual void saveState() = 0;

    // Where commands are confirmed; may be null.
    [[nodiscard]] virtual NotifierView *notifierView() = 0;
    // The rest timer of the info panel.
    [[nodiscard]] virtual RestTimer &restTimer() = 0;

    // The time slider's markers: rebuilt for the entry the slider already shows (after a note
    // was added), or for the given entry (after a zero was added).
    virtual void rebuildTimeSliderMarkers() = 0;
    virtual void showEntryMarkers(const PlaylistEntryPtr &entry) = 0;

    // Keeps desktop notifications from interrupting the listening that is about to start.
    virtual void turnOnDoNotDisturb() = 0;

    // The phrases of the current entry's file; null while they are being found, or when there
    // is no current entry.
    [[nodiscard]] virtual const PhraseList *phrases() = 0;
    // A phrase command came before the phrases were known: the delegate says they are being
    // found, and says so again when they are.
    virtual void phrasesAwaited() = 0;
    // Turns the loop between marks on around the position, or off. The delegate shows the
    // panel whether it is on (showLooping), as it may refuse or end it on its own.
    virtual void setLooping(bool on) = 0;
};

} // namespace listra
