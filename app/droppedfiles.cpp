#include "app/droppedfiles.h"

namespace listra {

DroppedFiles droppedFiles(const QList<QUrl> &urls)
{
    DroppedFiles dropped;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // A file URL may carry a query or a fragment; the file is its path.
        const QUrl file = QUrl::fromLocalFile(url.toLocalFile());
        if (file.toLocalFile().endsWith(QLatin1String(".listra"))) {
            dropped.session = file;
            break;
        }
        dropped.files.append(file);
    }
    return dropped;
}

} // namespace listra
