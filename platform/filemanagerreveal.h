#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace listra {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1 on the
// session bus), or opens its folder when no file manager answers. The call never waits on the
// bus: a file manager that is slow to start does not hold up the window. Tests stand in for the
// file manager by overriding reveal.
class FileManagerReveal : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileManagerReveal)
public:
    explicit FileManagerReveal(QObject *parent = nullptr);
    ~FileManagerReveal() override;

    virtual void reveal(const QString &path);

    // Opens a folder when no file manager answered; the desktop's opener unless a test sets
    // another.
    void setFolderOpener(std::function<bool(const QUrl &folder)> open) { _openFolder = std::move(open); }

signals:
    // No file manager answered for the file at path (its folder was handed to the opener).
    void unanswered(const QString &path);

private:
    void openFolderInstead(const QString &path);

    std::function<bool(const QUrl &)> _openFolder;
};

} // namespace listra
