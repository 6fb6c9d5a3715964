#pragma once

#include <QString>
#include <QUrl>

namespace listra {

// A document attached to an entry: a file and the tag shown on its button.
struct SideDocument {
    QUrl url;
    QString tag;

    friend bool operator==(const SideDocument &, const SideDocument &) = default;
};

} // namespace listra
