#pragma once

#include <QObject>
#include <QString>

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
};

} // namespace listra
