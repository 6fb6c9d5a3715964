#pragma once

#include <QMainWindow>
#include <QUrl>

class QPdfDocument;
class QPdfView;

namespace listra {

// A window that shows one PDF document: its pages one below the other, each as wide as the
// window, the window as large as the screen allows. A file that cannot be read as a PDF leaves
// the window empty and says why in its status line. Several can be open at once; each deletes
// itself when it is closed. Part of the PDF module (see pdfwindowmodule.h).
class PdfWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit PdfWindow(const QUrl &url, QWidget *parent = nullptr);
    ~PdfWindow() override;

private:
    QPdfDocument *_document;
    QPdfView *_view;
};

} // namespace listra
