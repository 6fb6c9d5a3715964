#pragma once

#include "common/result.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;

namespace listra {

// The PDF windows opened from documents. Each is the program listra-pdf-viewer: QtPdf reads and
// draws on threads that cannot be stopped, so a PDF that never finishes opening or drawing
// holds up neither Listra's window nor its end. They end when Listra does (or when it is
// killed: each watches its standard input). The keys of the listening pressed in one of them
// come back here, so that the lesson is paused or replayed without leaving the worksheet.
class PdfWindows final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfWindows)
public:
    explicit PdfWindows(QObject *parent = nullptr);
    // Ends every window at once.
    ~PdfWindows() override;

    // The keys a window passes on; those of windows open already stay as they were.
    void setListeningKeys(QList<QKeySequence> keys) { _keys = std::move(keys); }
    [[nodiscard]] const QList<QKeySequence> &listeningKeys() const { return _keys; }

    // A window on the PDF at path; an error when the program cannot be started.
    Status open(const QString &path);
    void closeAll();
    [[nodiscard]] qsizetype count() const { return _windows.size(); }

    // Where the program is: installed beside listra, or the one built with it.
    [[nodiscard]] static QString viewerProgram();

signals:
    void listeningKeyPressed(const QKeySequence &key);
    // A window has told how its document went: its page count, or why it cannot be shown.
    void opened(const QString &path, int pages);
    void failed(const QString &path, const QString &reason);

private:
    void readLines(QProcess *window, const QString &path);

    QList<QKeySequence> _keys;
    QList<QProcess *> _windows;
};

} // namespace listra
