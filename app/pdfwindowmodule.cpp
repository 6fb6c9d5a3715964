/*
 * Creates the window on the heap, because it deletes itself when closed.
 */
#include "app/pdfwindowmodule.h"

#include "app/pdfwindow.h"

QWidget *listra_open_pdf_window(const QUrl &url, QWidget *parent)
{
    auto *window = new listra::PdfWindow(url, parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
