// listra-desktop-entry TEMPLATE OUT: the desktop entry, with the MIME types of the formats table
// where the template says @AUDIO_MIME_TYPES@. Run by the build; OUT is left alone when it would
// not change, so that what depends on it is not rebuilt.
#include "media/audioformats.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: listra-desktop-entry TEMPLATE OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "listra-desktop-entry: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray entry = in.readAll();
    const QByteArray types = listra::media::audioMimeTypes().join(u';').toUtf8() + ';';
    if (!entry.contains("@AUDIO_MIME_TYPES@")) {
        std::fprintf(stderr, "listra-desktop-entry: %s has no @AUDIO_MIME_TYPES@\n", argv[1]);
        return 1;
    }
    entry.replace("@AUDIO_MIME_TYPES@", types);

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (out.open(QIODevice::ReadOnly) && out.readAll() == entry)
        return 0;
    out.close();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(entry) != entry.size() || !out.flush()) {
        std::fprintf(stderr, "listra-desktop-entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
