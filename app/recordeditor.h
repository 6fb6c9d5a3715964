#pragma once

#include "model/ageunits.h"
#include "model/markeditor.h"
#include "model/playlist.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace listra {

// Every change the user makes to the listening record of the open session, each a step of the
// undo history (Edit ▸ Undo and Redo): zeros and notes, the entry commands, removing and ordering
// entries, moved files, checkmarks, documents and the session's own settings. An undo gives back
// exactly what the step took (the notes file on disk included), a redo takes it again; both mark
// the session changed, so that it is saved like any other change, and what listening added
// meanwhile (stretches heard, plays counted) stays. The history lasts while the session is open
// and is not stored. QtGui's undo stack, no widgets; main thread only.
class RecordEditor final : public QObject, public MarkEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordEditor)
public:
    // What a step, its undo or its redo changed.
    enum class Part {
        rows = 0x1,      // which entries the session holds, or their order
        record = 0x2,    // the stretches heard, the played dates, the checkmarks
        marks = 0x4,     // zeros and notes
        documents = 0x8, // the documents attached
        location = 0x10, // the file an entry stands for
        settings = 0x20, // the session's age unit and folder prefix
    };
    Q_DECLARE_FLAGS(Parts, Part)
    struct Change {
        Parts parts;
        QList<PlaylistEntryPtr> entries;  // those changed, the ones taken out or put back included
        QList<PlaylistEntryPtr> removed;  // no longer in the session
        QList<PlaylistEntryPtr> restored; // back in the session
    };

    explicit RecordEditor(QObject *parent = nullptr);
    ~RecordEditor() override;

    // The session edited from now on; the history of the one before is forgotten.
    void setPlaylist(PlaylistPtr playlist);
    [[nodiscard]] QUndoStack &history() { return _history; }

    // MarkEditor
    void dropZero(const PlaylistEntryPtr &entry, double seconds) override;
    void removeZero(const PlaylistEntryPtr &entry, double seconds) override;
    TextNotePtr addNote(const PlaylistEntryPtr &entry, double seconds) override;
    void removeNote(const PlaylistEntryPtr &entry, const TextNotePtr &note) override;

    // The text the user confirmed for a note of the entry; the notes file is written. A note
    // confirmed empty is removed, and one the Note command has just made takes its text in the
    // same step ("Add Note").
    void setNoteText(const PlaylistEntryPtr &entry, const TextNotePtr &note, const QString &text);
    // A note the Note command has just made is given up: gone as if it had never been made.
    void discardNewNote(const PlaylistEntryPtr &entry, const TextNotePtr &note);

    // The entry commands, on the entries given.
    void clearTimes(const QList<PlaylistEntryPtr> &entries);
    void clearZeros(const QList<PlaylistEntryPtr> &entries);
    void clearLastPlay(const QList<PlaylistEntryPtr> &entries);
    void clearAll(const QList<PlaylistEntryPtr> &entries);
    // Takes the entries out of the session; the undo puts them back where they were, with their
    // records.
    void removeEntries(const QList<PlaylistEntryPtr> &entries);
    // The order `reorder` gives the entries (a sort, rows dragged), named for the menu.
    void reorder(const QString &name, const std::function<void(Playlist &)> &reorder);
    void setCheckmarks(const QList<PlaylistEntryPtr> &entries, bool checkmarked);
    // Each entry's file is now at the URL beside it.
    void moveFiles(const QList<std::pair<PlaylistEntryPtr, QUrl>> &moves);
    void attachDocuments(const PlaylistEntryPtr &entry, const QList<QUrl> &urls);
    // Every document of the entry that names the file.
    void detachDocument(const PlaylistEntryPtr &entry, const QUrl &url);
    void setAgeUnits(std::optional<AgeUnits> units);
    void setDirectoryPrefix(std::optional<QString> prefix);

signals:
    // A step, an undo or a redo is about to change the session: the selection in the table is
    // still the one it was made with.
    void aboutToChange();
    void changed(const listra::RecordEditor::Change &change);
    // A notes file could not be written; the message names it and says why.
    void notesNotWritten(const QString &message);

private:
    class Step;
    // What a step does and undoes; `first` is true for the doing itself, which the caller may
    // have done already (a redo must then find nothing left to do).
    struct Action {
        std::function<void(bool first)> redo;
        std::function<void()> undo;
    };

    // Pushes the step, which does it. A quiet step does not mark the session changed when it is
    // first done (a zero dropped, as listening does not); its undo and redo do.
    Step *push(const QString &name, Change change, Action action, bool quiet = false);
    void apply(const std::function<void()> &change, const Change &what, bool markChanged);
    // The step of the history that made the note, while nothing came after it.
    [[nodiscard]] Step *stepThatMade(const TextNotePtr &note) const;
    // The entry's notes file as its notes now are; an emptied set whose file was not there
    // before leaves none.
    void writeNotes(const PlaylistEntryPtr &entry, bool fileWasThere);
    // Puts the entries in the order given, keeping those it does not name (added meanwhile)
    // where they are.
    void arrange(const QList<PlaylistEntryPtr> &order);

    Action clearingTimes(const QList<PlaylistEntryPtr> &entries) const;
    Action clearingZeros(const QList<PlaylistEntryPtr> &entries) const;
    Action clearingLastPlay(const QList<PlaylistEntryPtr> &entries) const;
    void changeDocuments(const PlaylistEntryPtr &entry, const QString &name,
                         const std::function<void(PlaylistEntry &)> &change);
    void changeSettings(const QString &name, std::optional<AgeUnits> units, std::optional<QString> prefix);

    PlaylistPtr _playlist = std::make_shared<Playlist>();
    QUndoStack _history;
};

} // namespace listra

Q_DECLARE_OPERATORS_FOR_FLAGS(listra::RecordEditor::Parts)
