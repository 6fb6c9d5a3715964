#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace listra {

// Whole-file reads and atomic whole-file writes with readable reasons on failure. A failed or
// interrupted write leaves the previous file whole.
Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes = qint64(1) << 31);
Status writeWholeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace listra
