/*
 * Looks up the PDF module's entry function on the first call and hands each request to it, or
 * returns why the lookup failed.
 */
#include "app/pdfwindowloader.h"

#include "app/pdfwindowmodule.h"
#include "common/lazylibrary.h"
#include "common/programmodule.h"

#include <QObject>
#include <QString>

namespace listra {

Result<QWidget *> openPdfWindow(const QUrl &url, QWidget *parent)
{
    // Loaded once and never closed: its windows live on after the call.
    static LazyLibrary module(
        programModulePath(LISTRA_PDF_MODULE_RELATIVE_DIR, LISTRA_PDF_MODULE_NAME, LISTRA_PDF_MODULE_BUILD_PATH).c_str());
    static decltype(&listra_open_pdf_window) open = nullptr;
    // The initializer runs once, so a failed lookup is remembered too and is not tried again.
    static const bool resolved = module.resolve("listra_open_pdf_window", open);
    if (!resolved)
        return Error{QObject::tr("PDF documents cannot be shown: %1").arg(QString::fromStdString(module.error()))};
    return open(url, parent);
}

} // namespace listra
