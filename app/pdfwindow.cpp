/*
 * Loads a local PDF into a scrolling view and, when that fails, puts the reason in the status bar.
 * The constructor does all of it, so the window is complete before its creator shows it.
 */
#include "app/pdfwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QStatusBar>

namespace listra {

namespace {

// Each reason is a lower-case clause, since it ends the sentence “… cannot be shown: …” put
// together in the constructor.
QString reasonFor(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound: return PdfWindow::tr("the file is not there.");
    case QPdfDocument::Error::InvalidFileFormat: return PdfWindow::tr("it is not a PDF, or it is damaged.");
    case QPdfDocument::Error::IncorrectPassword: return PdfWindow::tr("it is protected by a password.");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return PdfWindow::tr("its protection is not supported.");
    default: return PdfWindow::tr("it could not be read.");
    }
}

} // namespace

PdfWindow::PdfWindow(const QUrl &url, QWidget *parent)
    : QMainWindow(parent, Qt::Window), _document(new QPdfDocument(this)), _view(new QPdfView(this))
{
    setObjectName(QStringLiteral("pdfWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString path = url.toLocalFile();
    setWindowTitle(QFileInfo(path).fileName());
    setWindowFilePath(path);

    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _view->setDocument(_document);
    setCentralWidget(_view);

    // A URL that is not a local file gives an empty path; it is reported as a missing file without
    // asking the document to load it.
    const QPdfDocument::Error error = path.isEmpty() ? QPdfDocument::Error::FileNotFound : _document->load(path);
    if (error != QPdfDocument::Error::None) {
        statusBar()->showMessage(tr("“%1” cannot be shown: %2").arg(windowTitle(), reasonFor(error)));
    }

    auto *close = new QAction(tr("Close"), this);
    close->setShortcuts(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The shortcut works only once the action belongs to a widget, and no menu holds this one.
    addAction(close);

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
}

PdfWindow::~PdfWindow() = default;

} // namespace listra
