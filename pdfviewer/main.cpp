// listra-pdf-viewer PATH [--listening-key KEY]... [--open-time-limit MS]: the PDF window, a program of its own so that a
// document QtPdf never finishes reading (or drawing) cannot stop Listra's window, and so that
// closing it or Listra never waits for QtPdf. The listening keys pressed in it are written to
// the standard output, one line each ("key Space"); when the standard input closes (Listra has
// gone), it ends.
#include "pdfviewer/pdfwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("org.listra"));
    QCoreApplication::setApplicationName(QStringLiteral("Listra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.listra.Listra"));
    QApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Listra's PDF window"));
    parser.addHelpOption();
    const QCommandLineOption keyOption(QStringLiteral("listening-key"),
                                       QStringLiteral("A key of the listening, passed on when pressed."),
                                       QStringLiteral("KEY"));
    parser.addOption(keyOption);
    const QCommandLineOption limitOption(QStringLiteral("open-time-limit"),
                                         QStringLiteral("How long opening may take before it is given up."),
                                         QStringLiteral("MS"));
    parser.addOption(limitOption);
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("The PDF to show."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QList<QKeySequence> keys;
    for (const QString &key : parser.values(keyOption))
        keys.append(QKeySequence(key, QKeySequence::PortableText));

    bool limitGiven = false;
    const int limit = parser.value(limitOption).toInt(&limitGiven);
    auto *window = new listra::PdfWindow(parser.positionalArguments().constFirst(), keys,
                                         limitGiven && limit > 0 ? std::chrono::milliseconds(limit)
                                                                 : listra::PdfWindow::defaultOpenTimeLimit);
    QObject::connect(window, &listra::PdfWindow::listeningKey, [](const QKeySequence &key) {
        std::printf("key %s\n", key.toString(QKeySequence::PortableText).toUtf8().constData());
        std::fflush(stdout);
    });
    QObject::connect(window, &listra::PdfWindow::opened, [](int pages) {
        std::printf("opened %d\n", pages);
        std::fflush(stdout);
    });
    QObject::connect(window, &listra::PdfWindow::failed, [](const QString &reason) {
        std::printf("failed %s\n", reason.toUtf8().constData());
        std::fflush(stdout);
    });
    // Nothing is left to save when the window closes or Listra goes (it holds the other end of
    // the standard input), and a thread still inside QtPdf (a document that never finished
    // opening, a page still being drawn) must not keep the program: it ends at once. The
    // window is never deleted, as deleting a document waits for a page being drawn.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [] {
        std::fflush(stdout);
        std::_Exit(0);
    });
    std::thread([] {
        char byte;
        ssize_t n;
        do
            n = ::read(STDIN_FILENO, &byte, 1);
        while (n > 0 || (n < 0 && errno == EINTR));
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();
    window->show();
    const int status = QApplication::exec();
    std::fflush(stdout);
    std::_Exit(status);
}
