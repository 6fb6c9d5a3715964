#pragma once

#include <QString>

namespace listra {

// Where the application keeps its own files (XDG base directories). Each function creates the
// folder on first need; a folder that cannot be made shows up later as a failed write.

// $XDG_DATA_HOME/org.listra.Listra/state.plist (default ~/.local/share/...).
[[nodiscard]] QString stateFilePath();
// $XDG_STATE_HOME/org.listra.listra.log.txt (default ~/.local/state/...).
[[nodiscard]] QString logFilePath();

} // namespace listra
