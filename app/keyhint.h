#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace listra {

// The keys as a tool tip shows them, arrows as arrows: "Shift+←", "Space", "Z"; several keys
// are joined with a comma.
[[nodiscard]] QString keyHint(const QList<QKeySequence> &keys);
// "Zero (Z)": a command's name with its keys; the name alone when it has none.
[[nodiscard]] QString nameWithKeyHint(const QString &name, const QList<QKeySequence> &keys);

} // namespace listra
