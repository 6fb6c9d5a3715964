/*
 * Runs each PDF document in a viewer process of its own and turns the lines the viewers print into
 * signals. Opening hands over the path and the listening keys as arguments, and a process joins
 * the list only once it has started. One that finishes by itself leaves the list and is deleted
 * from its own handler, while closing them all cuts those handlers off first and deletes directly.
 */
#include "app/pdfwindows.h"

#include "common/programmodule.h"

#include <QProcess>

namespace listra {

PdfWindows::PdfWindows(QObject *parent) : QObject(parent) {}

PdfWindows::~PdfWindows()
{
    closeAll();
}

QString PdfWindows::viewerProgram()
{
    return QString::fromStdString(
        programModulePath(LISTRA_PDF_VIEWER_RELATIVE_DIR, "listra-pdf-viewer", LISTRA_PDF_VIEWER_BUILD_PATH).string());
}

Status PdfWindows::open(const QString &path)
{
    QStringList arguments;
    for (const QKeySequence &key : std::as_const(_keys))
        arguments << QStringLiteral("--listening-key") << key.toString(QKeySequence::PortableText);
    // "--" ends the options: a document named "-x.pdf" is a document.
    arguments << QStringLiteral("--") << path;
    auto *window = new QProcess(this);
    // Standard output carries the messages read below; only the error channel goes through to this
    // program's own.
    window->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(window, &QProcess::readyReadStandardOutput, this, [this, window, path] { readLines(window, path); });
    connect(window, &QProcess::finished, this, [this, window] {
        _windows.removeOne(window);
        window->deleteLater();
    });
    window->start(viewerProgram(), arguments);
    if (!window->waitForStarted()) {
        const QString reason = window->errorString();
        delete window;
        return Error{tr("PDF documents cannot be shown: %1").arg(reason)};
    }
    _windows.append(window);
    return {};
}

void PdfWindows::readLines(QProcess *window, const QString &path)
{
    // Only whole lines are taken; a part of one stays buffered until the rest arrives. "opened 12"
    // splits into "opened" and "12", and a reason keeps its inner spaces.
    while (window->canReadLine()) {
        const QString line = QString::fromUtf8(window->readLine()).trimmed();
        const QString what = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (what == QLatin1String("key"))
            emit listeningKeyPressed(QKeySequence(rest, QKeySequence::PortableText));
        else if (what == QLatin1String("opened"))
            emit opened(path, rest.toInt());
        else if (what == QLatin1String("failed"))
            emit failed(path, rest);
    }
}

void PdfWindows::closeAll()
{
    // Nothing in them is waited for: a window drawing a page for a minute goes at once.
    for (QProcess *window : std::exchange(_windows, {})) {
        // Otherwise the wait below could run the finished handler, which would schedule a second
        // deletion.
        window->disconnect(this);
        window->kill();
        window->waitForFinished(1000);
        delete window;
    }
}

} // namespace listra
