#pragma once

#include "model/playlistentry.h"
#include "model/textnote.h"

namespace listra {

// Where the zeros and notes the user drops and deletes go: the window keeps each change in its
// undo history; without an editor the transport and the time slider change the entry itself.
class MarkEditor {
public:
    virtual ~MarkEditor() = default;

    // A zero at the time; it replaces the zeros near it (PlaylistEntry::addZero).
    virtual void dropZero(const PlaylistEntryPtr &entry, double seconds) = 0;
    // The first zero exactly at the time.
    virtual void removeZero(const PlaylistEntryPtr &entry, double seconds) = 0;
    // A new, empty note at the time; the note made.
    virtual TextNotePtr addNote(const PlaylistEntryPtr &entry, double seconds) = 0;
    // The note, with its line of the notes file.
    virtual void removeNote(const PlaylistEntryPtr &entry, const TextNotePtr &note) = 0;
};

} // namespace listra
