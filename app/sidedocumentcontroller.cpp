#include "app/sidedocumentcontroller.h"

#include "app/pdfwindows.h"
#include "app/prompter.h"
#include "app/recordeditor.h"
#include "app/sessioncontroller.h"
#include "model/playlist.h"
#include "platform/desktopopener.h"
#include "platform/filemanagerreveal.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace listra {

namespace {

// What the desktop's opener would run rather than show: launchers, scripts and programs, for
// this system or another (Wine runs Windows programs, Java its archives).
bool runsWhenOpened(const QFileInfo &file)
{
    if (file.isExecutable() || file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const char *program :
         {"application/x-desktop", "application/x-executable", "application/x-sharedlib", "application/x-shellscript",
          "application/x-ms-dos-executable", "application/x-msdownload", "application/x-msi",
          "application/x-java-archive", "application/vnd.appimage", "application/x-flatpak"}) {
        if (type.inherits(QString::fromLatin1(program)))
            return true;
    }
    return false;
}

} // namespace

SideDocumentController::SideDocumentController(SessionController &session, FileManagerReveal &fileManager,
                                               PdfWindows &pdfWindows, QObject *parent)
    : QObject(parent), _session(session), _fileManager(fileManager), _pdfWindows(pdfWindows)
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
    if (!entry || !_session.playlist().items().contains(entry))
        return;
    _edits->attachDocuments(entry, urls);
    _session.saveSessionIfNamed();
}

void SideDocumentController::removeSideDocument(const QUrl &url)
{
    const PlaylistEntryPtr entry = _session.playlist().currentEntry();
    if (!entry)
        return;
    if (!_prompter->confirm(tr("Detach “%1” from “%2”?").arg(url.fileName(), entry->title()),
                            tr("The file stays on disk."), tr("Detach")))
        return;
    // The question may have been open while another session was opened.
    if (_session.playlist().items().contains(entry))
        _edits->detachDocument(entry, url);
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
    const QString path = document.url.toLocalFile();
    const QFileInfo file(path);
    if (!file.exists()) {
        _prompter->tell(tr("The document “%1” is not there any more.").arg(path));
        return;
    }
    // A pipe or a device would block whatever reads it, or never end.
    if (file.isDir()) {
        _prompter->tell(tr("“%1” is a folder, not a document.").arg(path));
        return;
    }
    if (!file.isFile()) {
        _prompter->tell(tr("“%1” is not a file (a device or a pipe); only files are opened.").arg(path));
        return;
    }
    if (document.tag == QLatin1String("pdf")) {
        if (const Status opened = _pdfWindows.open(path); !opened)
            _prompter->tell(opened.errorMessage());
        return;
    }
    if (runsWhenOpened(file)) {
        _fileManager.reveal(path);
        _prompter->showStatus(tr("“%1” is a program or a launcher: it is shown in the file manager instead of being run.")
                                  .arg(file.fileName()));
        return;
    }
    if (const Status opened = openWithDesktop(document.url); !opened)
        _prompter->tell(opened.errorMessage());
}

} // namespace listra
