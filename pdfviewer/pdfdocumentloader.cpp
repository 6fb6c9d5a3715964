/*
 * Reads a PDF on a detached thread and tells the outcome through loaded() or failed(). load()
 * refuses what is not a regular file; otherwise it starts a thread that fills a Handoff, and a
 * timer for the time limit. The thread queues finish() on the application's event loop, and
 * whichever comes first, finish() or the timeout, clears _pending. That pointer marks the attempt
 * still waited for, so a result that comes after the timeout is dropped together with its
 * document.
 */
#include "pdfviewer/pdfdocumentloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPointer>
#include <QThread>

#include <thread>

namespace listra {

namespace {

QString reasonFor(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound: return PdfDocumentLoader::tr("the file is not there.");
    case QPdfDocument::Error::InvalidFileFormat: return PdfDocumentLoader::tr("it is not a PDF, or it is damaged.");
    case QPdfDocument::Error::IncorrectPassword: return PdfDocumentLoader::tr("it is protected by a password.");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return PdfDocumentLoader::tr("its protection is not supported.");
    default: return PdfDocumentLoader::tr("it could not be read.");
    }
}

} // namespace

// What the reading thread hands back; the document is deleted with it unless it is taken.
struct PdfDocumentLoader::Handoff {
    QPdfDocument *document = nullptr;
    QPdfDocument::Error error = QPdfDocument::Error::None;
    ~Handoff() { delete document; }
};

PdfDocumentLoader::PdfDocumentLoader(std::chrono::milliseconds timeLimit, QObject *parent) : QObject(parent)
{
    _timeLimit.setSingleShot(true);
    _timeLimit.setInterval(timeLimit);
    connect(&_timeLimit, &QTimer::timeout, this, [this] {
        // From here on finish() finds that its handoff is not the pending one and ignores it.
        _pending.reset();
        emit failed(tr("it takes too long to open (QtPdf did not finish reading it in %1 seconds).")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(_timeLimit.intervalAsDuration()).count()));
    });
}

PdfDocumentLoader::~PdfDocumentLoader() = default;

void PdfDocumentLoader::load(const QString &path)
{
    // Told from the event loop, as a document read is: whoever asked is ready to hear it.
    const auto refuse = [this](const QString &reason) {
        QMetaObject::invokeMethod(this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(reasonFor(QPdfDocument::Error::FileNotFound));
    if (info.isDir())
        return refuse(tr("it is a folder."));
    if (!info.isFile())
        return refuse(tr("it is not a file (a device or a pipe)."));
    auto handoff = std::make_shared<Handoff>();
    // A second load() replaces this, so the first one's result no longer matches in finish().
    _pending = handoff;
    QThread *home = thread();
    QPointer<PdfDocumentLoader> self(this);
    std::thread([handoff, home, self, path] {
        auto *document = new QPdfDocument;
        handoff->error = document->load(path);
        // Only the thread an object lives in can move it away, so the reading thread does this
        // itself, once load() has returned.
        document->moveToThread(home);
        handoff->document = document;
        // Queued to the loader's thread; dropped (and the document with it) if the loader is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handoff, self] { if (self) self->finish(handoff); }, Qt::QueuedConnection);
    }).detach();
    _timeLimit.start();
}

void PdfDocumentLoader::finish(const std::shared_ptr<Handoff> &handoff)
{
    if (handoff != _pending)
        return; // given up already
    _pending.reset();
    _timeLimit.stop();
    if (handoff->error != QPdfDocument::Error::None) {
        emit failed(reasonFor(handoff->error));
        return;
    }
    // Taking the pointer out leaves null behind, so ~Handoff() does not delete what the receiver
    // now owns.
    emit loaded(std::exchange(handoff->document, nullptr));
}

} // namespace listra
