#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QPdfDocument;

namespace listra {

// Opens a PDF on a thread of its own: QtPdf reads a document on the calling thread and cannot be
// interrupted, and some never finish (a page tree that lists itself). What has not opened within
// the time limit is given up: failed() says so, the thread is left to itself (the program ends
// without waiting for it, see main.cpp), and whatever it brings later is thrown away.
class PdfDocumentLoader final : public QObject {
    Q_OBJECT
public:
    explicit PdfDocumentLoader(std::chrono::milliseconds timeLimit, QObject *parent = nullptr);
    ~PdfDocumentLoader() override;

    // Only a regular file is opened: a pipe would block the open itself, a device never end.
    void load(const QString &path);

signals:
    // The document, now the receiver's to keep (it has no parent).
    void loaded(QPdfDocument *document);
    // Why the document cannot be shown, as the end of a sentence ("it is damaged.").
    void failed(const QString &reason);

private:
    struct Handoff;
    void finish(const std::shared_ptr<Handoff> &handoff);

    QTimer _timeLimit;
    std::shared_ptr<Handoff> _pending;
};

} // namespace listra
