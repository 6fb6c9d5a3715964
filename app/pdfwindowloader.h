#pragma once

#include "common/result.h"

class QUrl;
class QWidget;

namespace listra {

// Opens a PDF window on the document (a window of `parent`'s) through the PDF module, which is
// loaded the first time; an error when the module cannot be loaded.
[[nodiscard]] Result<QWidget *> openPdfWindow(const QUrl &url, QWidget *parent);

} // namespace listra
