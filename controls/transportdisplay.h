#pragma once

#include "model/playlistentry.h"

#include <QString>

namespace listra {

// What the transport's commands show in the window besides their own state: a confirmation
// over the window, the listening view brought back, the time slider's marks. Implemented by the
// main view. All calls are made on the main thread.
class TransportDisplay {
public:
    virtual ~TransportDisplay() = default;

    // Confirms a command with the picture of that name over the window ("playNotifier").
    virtual void flash(const QString &imageName) = 0;
    // The file list no longer covers the listening view.
    virtual void collapseFilesView() = 0;
    // The time slider's markers: rebuilt for the entry the slider already shows (after a note
    // was added), or for the given entry (after a zero was added).
    virtual void rebuildTimeSliderMarkers() = 0;
    virtual void showEntryMarkers(const PlaylistEntryPtr &entry) = 0;
};

} // namespace listra
