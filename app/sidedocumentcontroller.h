#pragma once

#include "model/playlistentry.h"
#include "model/sidedocument.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace listra {

class FileManagerReveal;
class PdfWindows;
class Prompter;
class RecordEditor;
class SessionController;

// The documents attached to the current entry: attaching them through a file dialog, detaching
// one after asking, and opening one: a PDF in a window of Listra's own, any other file in the
// application the desktop chose for it. Only a regular file is opened; a launcher or a program
// (a session file may come from anyone) is shown in the file manager instead of being run.
class SideDocumentController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SideDocumentController)
public:
    SideDocumentController(SessionController &session, FileManagerReveal &fileManager, PdfWindows &pdfWindows,
                           QObject *parent = nullptr);
    ~SideDocumentController() override;

    // Not owned; set once while the window is put together.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }
    // Where attaching and detaching go, so that they can be undone; it tells when an entry's
    // documents changed.
    void setEdits(RecordEditor *edits) { _edits = edits; }

    // The add button: asks for documents and attaches them to the entry that was current when
    // the button was pressed.
    void sideStackAddButtonPressed();
    // Attaches a document to the current entry (none: nothing happens); a session that has a
    // file is saved at once, an untitled one is only marked changed.
    void addSideDocument(const QUrl &url);
    // Asks, then detaches every document of the current entry that names this file; the file
    // itself stays.
    void removeSideDocument(const QUrl &url);
    // A document's button: with Alt held it offers to detach the document, otherwise it opens.
    void buttonClicked(const SideDocument &document, Qt::KeyboardModifiers modifiers);
    // A document tagged exactly "pdf" opens in a PDF window, anything else on the desktop.
    void openSideDocument(const SideDocument &document);

private:
    void attach(const PlaylistEntryPtr &entry, const QList<QUrl> &urls);

    SessionController &_session;
    FileManagerReveal &_fileManager;
    PdfWindows &_pdfWindows;
    Prompter *_prompter = nullptr;
    RecordEditor *_edits = nullptr;
};

} // namespace listra
