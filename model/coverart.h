#pragma once

#include <QString>

#include <optional>

namespace listra {

// A picture larger than this is neither cached nor shown: covers are a few hundred kilobytes,
// and what is far larger is damage or a scan nobody wants decoded at every change of file.
inline constexpr qsizetype maxCoverBytes = 4 * 1024 * 1024;

// The picture of an audio file, as a file the desktop (and the window) can read: the picture
// embedded in it, written once into the cover cache under a name taken from its content (so the
// album's twelve tracks share one file), else a cover or folder picture beside the audio file.
struct CoverArt {
    std::optional<QString> path;
    // What went wrong on the way, for the log; empty when nothing did.
    QString problem;
};

// Reads the file (from any thread); `embedded` says whether it holds a picture at all, as its
// details said, so a file without one is not opened again.
[[nodiscard]] CoverArt coverArtFor(const QString &audioPath, bool embedded);

} // namespace listra
