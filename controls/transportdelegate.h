#pragma once

#include "media/trackdetails.h"
#include "model/phrase.h"

namespace listra {

class PlayerManager;
class Playlist;
class RestTimer;

// What the transport's commands need of the listening: the player and the session they act on,
// the way back into a file that has just ended, and what goes with starting to listen.
// Implemented by the listening coordinator. All calls are made on the main thread.
class TransportDelegate {
public:
    virtual ~TransportDelegate() = default;

    [[nodiscard]] virtual PlayerManager &player() = 0;
    [[nodiscard]] virtual Playlist &playlist() = 0;

    // Hands the main volume (0 to 1) to our stream in the sound server, or to the player where
    // there is none.
    virtual void applyVolume(float volume) = 0;

    // Brings back the entry that has just played to its end, if any, positioned at its end.
    virtual void returnToPreviousEntry() = 0;
    // Settles the entry that has just played to its end, if any.
    virtual void forgetPreviousEntry() = 0;

    // Refreshes the position displays.
    virtual void updateDisplay() = 0;
    // Writes the state file.
    virtual void saveState() = 0;
    // Measures the break between two listenings.
    [[nodiscard]] virtual RestTimer &restTimer() = 0;
    // Keeps desktop notifications from interrupting the listening that is about to start.
    virtual void turnOnDoNotDisturb() = 0;

    // The phrases of the current entry's file: the cues of its transcript when it has one,
    // otherwise what lies between the pauses found in it. Null while they are being found, or
    // when there is no current entry.
    [[nodiscard]] virtual const PhraseList *phrases() = 0;
    // A phrase command came before the phrases were known: the delegate says they are being
    // found, and says so again when they are.
    virtual void phrasesAwaited() = 0;

    // The chapters of the current entry's file, in time order and within it; empty when it has
    // none, null while they are being read or when there is no current entry.
    [[nodiscard]] virtual const QList<media::Chapter> *chapters() = 0;
    // A chapter command found none (or none yet): the delegate says so.
    virtual void chaptersMissing() = 0;

    // Turns the loop between marks on around the position, or off; it may refuse, and a loop
    // may end on its own (the transport is told through Transport::updateState).
    virtual void setLooping(bool on) = 0;
    [[nodiscard]] virtual bool isLooping() const = 0;
    // Turns the loop on around exactly the phrase at the position, whatever the zeros; it may
    // refuse (no phrase there).
    virtual void loopPhrase() = 0;

    // Turns the drill on from the phrase at the position, or off; it may refuse, and it may end
    // on its own (the transport is told through Transport::updateState).
    virtual void setDrilling(bool on) = 0;
    [[nodiscard]] virtual bool isDrilling() const = 0;
};

} // namespace listra
