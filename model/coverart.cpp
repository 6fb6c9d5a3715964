/*
 * Finds a picture file for an audio file in two stages. An embedded picture is written to the
 * cover cache under the SHA-1 of its bytes, or found there already. Without one, or when a step
 * fails, the audio file's folder is searched instead, so a result can carry both a path and a
 * problem.
 */
#include "model/coverart.h"

#include "media/trackdetails.h"
#include "model/applocations.h"
#include "model/atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace listra {

namespace {

// The pictures that folders of music customarily hold, in the order they are looked for.
std::optional<QString> pictureBeside(const QString &audioPath)
{
    const QDir folder = QFileInfo(audioPath).absoluteDir();
    for (const char *name : {"cover", "Cover", "COVER", "folder", "Folder", "FOLDER", "front", "Front"}) {
        // The name outranks the extension: cover.PNG is taken before Cover.jpg.
        for (const char *extension : {"jpg", "jpeg", "png", "JPG", "JPEG", "PNG"}) {
            const QString path = folder.filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(extension)));
            const QFileInfo info(path);
            if (info.isFile() && info.size() > 0 && info.size() <= maxCoverBytes)
                return info.absoluteFilePath();
        }
    }
    return std::nullopt;
}

} // namespace

CoverArt coverArtFor(const QString &audioPath, bool embedded)
{
    CoverArt art;
    if (embedded) {
        const Result<media::CoverReading> reading = media::readCoverPicture(audioPath, maxCoverBytes);
        if (!reading) {
            art.problem = reading.errorMessage();
        } else if (!reading->picture) {
            // A file that simply has no picture leaves the problem empty.
            art.problem = reading->problem.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(audioPath, reading->problem);
        } else {
            const media::CoverPicture &picture = *reading->picture;
            const QString name = QString::fromLatin1(QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1).toHex())
                + u'.' + picture.extension;
            const QString folder = coverCacheFolder();
            const QString path = folder + u'/' + name;
            // A missing file has size 0, and a copy cut short differs in size, so either is
            // written anew.
            if (QFileInfo(path).size() == picture.data.size()) {
                art.path = path;
                return art;
            }
            AtomicFile file(path);
            // The folder must exist before the file is opened. Each later step runs only if the
            // one before succeeded, so the message is that of the first failure.
            Status written = QDir().mkpath(folder) ? file.open() : Status(Error{QStringLiteral("the folder cannot be made")});
            if (written)
                written = file.write(picture.data);
            if (written)
                written = file.commit();
            if (written) {
                art.path = path;
                return art;
            }
            art.problem = QStringLiteral("%1: its picture could not be kept in %2 (%3)").arg(audioPath, folder, written.errorMessage());
        }
    }
    art.path = pictureBeside(audioPath);
    return art;
}

} // namespace listra
