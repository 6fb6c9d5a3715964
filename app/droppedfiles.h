#pragma once

#include <QList>
#include <QUrl>

#include <optional>

namespace listra {

// What a drop from a file manager asks for, wherever it lands: the local files and folders to
// add, in their order, up to the first session file, which is then to be opened after the open
// session was saved (the files in front of it join the open session; what follows it is left).
struct DroppedFiles {
    QList<QUrl> files;
    std::optional<QUrl> session;

    [[nodiscard]] bool isEmpty() const { return files.isEmpty() && !session; }
};

[[nodiscard]] DroppedFiles droppedFiles(const QList<QUrl> &urls);

} // namespace listra
