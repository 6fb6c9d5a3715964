#pragma once

#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace listra {

// A document attached to an entry: a file and the tag shown on its button. Two documents are
// the same document when they name the same file, whatever their tags.
struct SideDocument {
    QUrl url;
    QString tag;

    // A document as it is attached: tagged with the file's extension as written ("PDF" stays
    // upper case), empty for a file without one.
    [[nodiscard]] static SideDocument attaching(const QUrl &url)
    {
        return {url, QFileInfo(url.fileName()).suffix()};
    }

    friend bool operator==(const SideDocument &a, const SideDocument &b) { return a.url == b.url; }
};

} // namespace listra
