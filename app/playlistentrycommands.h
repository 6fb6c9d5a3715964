#pragma once

#include "common/result.h"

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
class ListeningDisplay;
class PlaylistTableController;
class Prompter;
class TableHost;

// The commands of the playlist table's context menu: they clear or copy parts of the listening
// record of the selected rows, show the current entry's file or notes, and follow a file that
// was moved.
class PlaylistEntryCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistEntryCommands)
public:
    // The display shows what the commands change in the current entry's marks and times.
    PlaylistEntryCommands(TableHost &host, PlaylistTableController &table, FileManagerReveal &fileManager,
                          ListeningDisplay &display, QObject *parent = nullptr);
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
    // The current entry's file is now at `newUrl`; offers to move the entries that lay beside it.
    void entryMovedTo(const QUrl &newUrl);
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
    TableHost &_host;
    PlaylistTableController &_table;
    FileManagerReveal &_fileManager;
    ListeningDisplay &_display;
    Prompter *_prompter = nullptr;
    std::function<Status(const QUrl &)> _openText;
    QList<QAction *> _actions;
};

} // namespace listra
