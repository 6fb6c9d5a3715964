#pragma once

#include "common/result.h"
#include "model/playlistentry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QAction;
class QWidget;

namespace listra {

class FileManagerReveal;
class PlaylistTableController;
class Prompter;
class RecordEditor;
class TableHost;

// The commands of the playlist table's context menu: they clear or copy parts of the listening
// record of the selected rows, show the current entry's file or notes, and follow a file that
// was moved. What they change can be undone.
class PlaylistEntryCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistEntryCommands)
public:
    // The commands that change the record do so through `edits`, which tells what changed.
    PlaylistEntryCommands(TableHost &host, PlaylistTableController &table, RecordEditor &edits,
                          FileManagerReveal &fileManager, QObject *parent = nullptr);
    ~PlaylistEntryCommands() override;

    // Not owned; asks before entries are moved and tells what could not be opened.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }
    // Opens a notes file in the text editor; the application the desktop chose, unless a test
    // sets another.
    void setTextOpener(std::function<Status(const QUrl &url)> open) { _openText = std::move(open); }

    // One action per command, in menu order, added to the view's context menu in groups
    // between separators.
    void addActionsTo(QWidget &view);
    [[nodiscard]] const QList<QAction *> &actions() const { return _actions; }

    void entryViewInFinder();
    void entryMoved();
    // The entry's file is now at `newUrl`; offers to move the entries that lay beside it and
    // whose files are at the new place too, and tells how many moved and how many stayed.
    void entryMovedTo(const PlaylistEntryPtr &entry, const QUrl &newUrl);
    void entryClearAll();
    void entryViewNotes();
    void entryClearTimes();
    void copyContextItems();
    void copyReport();
    void entryClearPlayed();
    void entryClearZeros();

    // What the status bar says when no file manager answered Show in File Manager: where the
    // file is.
    [[nodiscard]] static QString noFileManagerText(const QString &path);

    // The two paths without the whole path components they end in alike:
    // "/A/French/L1.mp3" and "/B/Audio/French/L1.mp3" give "/A" and "/B/Audio".
    [[nodiscard]] static std::pair<QString, QString> splitCommonSuffix(const QString &a, const QString &b);

private:
    [[nodiscard]] QList<PlaylistEntryPtr> selectedEntries() const;

    TableHost &_host;
    PlaylistTableController &_table;
    RecordEditor &_edits;
    FileManagerReveal &_fileManager;
    Prompter *_prompter = nullptr;
    std::function<Status(const QUrl &)> _openText;
    QList<QAction *> _actions;
};

} // namespace listra
