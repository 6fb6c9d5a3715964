#pragma once

#include "common/result.h"

#include <QUrl>

namespace listra {

// Opens a file in the application the desktop chose for its type: a notes file or the log in
// the user's text editor, a document in its viewer.
[[nodiscard]] Status openWithDesktop(const QUrl &url);

} // namespace listra
