#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace listra {

// Where the application keeps its own files (XDG base directories). Each function creates the
// folder on first need; a folder that cannot be made shows up later as a failed write.

// $XDG_DATA_HOME/org.listra.Listra/state.plist (default ~/.local/share/...).
[[nodiscard]] QString stateFilePath();
// Beside the state file: which of the desktop's do-not-disturb switches Listra has turned and
// not yet put back, so that a run that crashed is put right at the next start.
[[nodiscard]] QString doNotDisturbFilePath();
// $XDG_STATE_HOME/org.listra.listra.log.txt (default ~/.local/state/...).
[[nodiscard]] QString logFilePath();
// $XDG_CACHE_HOME/org.listra.Listra/covers (default ~/.cache/...): the pictures taken out of
// audio files, for the desktop's media controls. Not created here.
[[nodiscard]] QString coverCacheFolder();

// Sessions kept when the program ended without being able to ask about them (a signal, the
// desktop's logout), beside the state file: "recovery.listra", then "recovery-2.listra", … while
// the names before them are taken by other runs that ended so.
[[nodiscard]] QString freeRecoveryFilePath();
// The first of those that is there; none when there is none.
[[nodiscard]] std::optional<QString> firstRecoveryFilePath();
// All of those that are there, the one written last first.
[[nodiscard]] QStringList recoveryFilePaths();
// Moves a recovery file that cannot be read out of the way, under a name no later run takes
// for one ("recovery.listra" becomes "recovery.listra.damaged", or ".damaged-2", …); the new
// path, or empty when it could not be moved.
[[nodiscard]] QString setRecoveryFileAside(const QString &path);

// Removes what writes of the state file and the recovery files left beside them when their
// process was killed in the middle (see AtomicFile::removeStaleNewFiles); the number removed.
int removeStaleNewFilesOfOwnFiles();

} // namespace listra
