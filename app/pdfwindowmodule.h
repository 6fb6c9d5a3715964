#pragma once

class QUrl;
class QWidget;

// The entry point of the PDF module (listra-pdf.so): makes a PDF window on the document, a
// window of `parent`'s, and shows it. The PDF libraries come with the module, so the program
// loads them only when a PDF is first opened.
extern "C" __attribute__((visibility("default"))) QWidget *listra_open_pdf_window(const QUrl &url, QWidget *parent);
