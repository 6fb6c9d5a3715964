#pragma once

#include "model/playlist.h"
#include "model/playlistentry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace listra {

// What the playlist table's controller needs of the main controller. Kept narrow so that the
// table can be driven in tests by a small host over a real playlist.
class TableHost {
public:
    virtual ~TableHost() = default;

    // The open session. Opening a session may replace the object, so it is asked for each time.
    virtual Playlist &playlist() = 0;
    // Makes the entry at a row of the filtered list current (a row outside the list: none).
    virtual void selectEntry(qsizetype row) = 0;
    virtual void saveSessionThen(std::function<void()> continuation) = 0;
    virtual void clearSession() = 0;
    virtual void loadSession(const QUrl &url) = 0;
    // Adds files and every regular file below folders (in path order) in front of `before`
    // (null: at the end); may run in the background with a progress dialog; `then` runs on the
    // main thread once all were added (not after a cancel).
    virtual void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                         std::function<void()> then) = 0;
    // A window-modal question; true when the user chose the confirmation button.
    virtual bool confirm(const QString &message, const QString &informative,
                         const QString &confirmTitle) = 0;
    virtual void openInTextEdit(const QUrl &url) = 0; // the default text editor
    virtual void revealInFileManager(const QString &path) = 0;
    virtual void rebuildTimeSliderMarkers() = 0; // the slider's markers for the current entry
    virtual void redrawTimeSlider() = 0;
    virtual QWidget *window() = 0; // parent of the window-modal dialogs
};

} // namespace listra
