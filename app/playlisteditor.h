#pragma once

#include "app/droppedfiles.h"
#include "app/tablehost.h"

#include <QObject>
#include <QUrl>

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace listra {

class ListeningCoordinator;
class PlaylistTableController;
class Prompter;
class RecordEditor;
class SessionController;

// Changes the open session's list: adds files and folders (in the background, with progress)
// and removes entries; the playlist table adds and selects through it.
class PlaylistEditor final : public QObject, public TableHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistEditor)
public:
    PlaylistEditor(SessionController &session, ListeningCoordinator &listening, QObject *parent = nullptr);
    ~PlaylistEditor() override;

    // Not owned; set once while the window is put together.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }
    void setTable(PlaylistTableController *table) { _table = table; }
    // Where removals go, so that they can be undone.
    void setEdits(RecordEditor *edits) { _edits = edits; }

    // Adds files or folders at the end and selects the first added one.
    void addAndSelectFirst(const QList<QUrl> &urls);
    // What was dropped on the window: the files added as addAndSelectFirst adds them, then a
    // session file opened after the open session (with those files) was saved.
    void addDropped(const DroppedFiles &dropped);
    // The File menu's commands.
    void openPressed();
    void addFolderPressed();
    // Removes the selected entries from the session, after asking (the files stay); nothing is
    // removed without a selection. Undo brings them back.
    void removeItems();
    [[nodiscard]] bool canRemoveItems() const;

    // TableHost
    Playlist &playlist() override;
    void selectEntry(qsizetype row) override;
    void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                 std::function<void(const std::optional<QUrl> &firstPlaced)> then) override;

private:
    // What one add did.
    struct AddOutcome {
        std::optional<QUrl> firstPlaced; // the first URL that is in the list afterwards
        qsizetype added = 0;
        QList<std::pair<QUrl, QString>> passedOver; // and why, as FileAdder tells them
    };

    void chooseFilesToAdd(bool folders);
    // addURLs, telling the continuation what the add did; the status bar has been told already.
    void addURLsThen(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                     std::function<void(const AddOutcome &outcome)> then);
    void tellOutcome(const QList<QUrl> &urls, const AddOutcome &outcome);

    SessionController &_session;
    ListeningCoordinator &_listening;
    Prompter *_prompter = nullptr;
    PlaylistTableController *_table = nullptr;
    RecordEditor *_edits = nullptr;
};

} // namespace listra
