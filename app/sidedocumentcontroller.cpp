/*
 * Attaches documents to playlist entries, detaches them and opens them. Both ways of adding meet
 * in attach, which changes the entry, marks the playlist changed, requests a save and then emits
 * sideDocumentsChanged; removing asks first and requests no save itself. Questions, file choices
 * and error messages go through the prompter, which must be set before those paths run.
 */
#include "app/sidedocumentcontroller.h"

#include "app/pdfwindowloader.h"
#include "app/prompter.h"
#include "app/sessioncontroller.h"
#include "model/playlist.h"
#include "platform/desktopopener.h"

#include <QFileInfo>

#include <algorithm>

namespace listra {

SideDocumentController::SideDocumentController(SessionController &session, QObject *parent)
    : QObject(parent), _session(session)
{
}

SideDocumentController::~SideDocumentController() = default;

void SideDocumentController::sideStackAddButtonPressed()
{
    FileChoice choice;
    choice.mode = FileChoice::Mode::OpenFiles;
    choice.objectName = QStringLiteral("addSideDocumentDialog");
    choice.title = tr("Add an associated document");
    choice.acceptLabel = tr("Add");
    // A file may end while the dialog is open and the next one become current: the documents
    // belong with the recording the user was looking at.
    const PlaylistPtr list = _session.playlistPtr();
    const PlaylistEntryPtr entry = list->currentEntry();
    // Starts the dialog beside the recording; without a local current entry the folder keeps its
    // default.
    if (entry && entry->url().isLocalFile())
        choice.folder = QFileInfo(entry->url().toLocalFile()).absolutePath();
    _prompter->chooseFiles(choice, [this, list, entry](const QStringList &chosen) {
        // The captured pointer keeps the old playlist alive, so a differing address reliably means
        // that the session was replaced while the dialog was open, and the choice is dropped.
        if (chosen.isEmpty() || list != _session.playlistPtr())
            return;
        QList<QUrl> urls;
        for (const QString &path : chosen)
            urls.append(QUrl::fromLocalFile(path));
        attach(entry, urls);
    });
}

void SideDocumentController::addSideDocument(const QUrl &url)
{
    attach(_session.playlist().currentEntry(), {url});
}

void SideDocumentController::attach(const PlaylistEntryPtr &entry, const QList<QUrl> &urls)
{
    Playlist &list = _session.playlist();
    // The entry is null when nothing was current, and it may have left the playlist while the
    // dialog was open.
    if (!entry || !list.items().contains(entry))
        return;
    for (const QUrl &url : urls)
        entry->attachDocument(url);
    // Marked before the save because saveSessionIfNamed does not write an untitled session; the
    // mark is then what records that there is something to keep.
    list.markChanged();
    _session.saveSessionIfNamed();
    emit sideDocumentsChanged(entry);
}

void SideDocumentController::removeSideDocument(const QUrl &url)
{
    // Taken before the question, so the answer applies to the entry that was current when it was
    // asked, even if another becomes current meanwhile.
    const PlaylistEntryPtr entry = _session.playlist().currentEntry();
    if (!entry)
        return;
    if (!_prompter->confirm(tr("Remove file button?"), QString(), tr("Remove")))
        return;
    entry->detachDocuments(url);
    _session.playlist().markChanged();
    emit sideDocumentsChanged(entry);
}

void SideDocumentController::buttonClicked(const SideDocument &document, Qt::KeyboardModifiers modifiers)
{
    // Tests Alt alone, so Ctrl+Alt also leads to removal.
    if (modifiers.testFlag(Qt::AltModifier))
        removeSideDocument(document.url);
    else
        openSideDocument(document);
}

void SideDocumentController::openSideDocument(const SideDocument &document)
{
    // A session file can come from anyone: what it names is opened only as a local file, never
    // handed to whatever the desktop runs for another scheme.
    if (!document.url.isLocalFile()) {
        _prompter->tell(tr("“%1” is not a file on this computer; only local documents are opened.")
                            .arg(document.url.toDisplayString()));
        return;
    }
    // The tag decides, not the file name: a file named a.pdf with another tag goes on to the
    // desktop, and so does the tag "PDF", as the comparison is case-sensitive.
    if (document.tag == QLatin1String("pdf")) {
        // This branch returns before the existence check below, so a PDF that cannot be opened is
        // reported with the loader's own message.
        if (const Result<QWidget *> window = openPdfWindow(document.url, _prompter->dialogParent()); !window)
            _prompter->tell(window.errorMessage());
        return;
    }
    const QString path = document.url.toLocalFile();
    // Checked first so that the message can name the path; a symbolic link whose target is gone
    // counts as missing too.
    if (!QFileInfo::exists(path)) {
        _prompter->tell(tr("The document “%1” is not there any more.").arg(path));
        return;
    }
    if (const Status opened = openWithDesktop(document.url); !opened)
        _prompter->tell(opened.errorMessage());
}

} // namespace listra
