#pragma once

#include <QString>
#include <QStringList>

namespace listra {

// Where the file dialogs start, remembered in the settings: adding files starts where audio was
// last added from, else in the desktop's music folder, else at home; the session dialogs start
// in the folder of the session last saved or opened, else in the desktop's documents folder,
// else at home, where a file manager finds what was saved.
class DialogFolders final {
public:
    [[nodiscard]] static QString forAdding();
    // The files or folders just chosen for adding; the folder they lie in is remembered.
    static void rememberAdded(const QStringList &chosenPaths);

    [[nodiscard]] static QString forSessions();
    static void rememberSession(const QString &sessionPath);
};

} // namespace listra
