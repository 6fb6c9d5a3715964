/*
 * Loads the decoding module with dlopen and forwards the public functions of media/ to it. Each
 * forwarding function first asks mediaBackend(), which goes through loaded() to the single result
 * of load(), and then calls the matching entry of the module's table. A failed load therefore
 * comes back from all of them as the same Error.
 */
#include "media/mediabackend.h"

#include "common/programmodule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace listra::media {

namespace {

struct Loaded {
    const MediaBackend *backend = nullptr;
    QString error;
};

Loaded load()
{
    const std::filesystem::path path = programModulePath(LISTRA_MEDIA_MODULE_RELATIVE_DIR, LISTRA_MEDIA_MODULE_NAME,
                                                         LISTRA_MEDIA_MODULE_BUILD_PATH);
    // RTLD_LOCAL keeps the module's symbols out of the program's global scope, so dlsym on this
    // handle is the way in.
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return {nullptr, QStringLiteral("the audio decoding module could not be loaded: %1")
                             .arg(QString::fromLocal8Bit(dlerror()))};
    using Entry = const MediaBackend *(*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "listra_media_backend"));
    const MediaBackend *backend = entry ? entry() : nullptr;
    // Compared before any function pointer is used: a table with version 2 against this program's
    // 3 may be laid out differently, and a call through it could go astray.
    if (!backend || backend->version != mediaBackendVersion)
        return {nullptr, QStringLiteral("the audio decoding module %1 does not match this program")
                             .arg(QString::fromStdString(path.string()))};
    // Never closed: decoders made by it may live until the process ends.
    return {backend, {}};
}

const Loaded &loaded()
{
    // C++ runs this initializer once, with other threads waiting for it. A failure is kept too, so
    // the load is not tried again.
    static const Loaded module = load();
    return module;
}

} // namespace

Result<const MediaBackend *> mediaBackend()
{
    const Loaded &module = loaded();
    if (!module.backend)
        return Error{module.error};
    return module.backend;
}

void preloadMediaBackend()
{
    (void)loaded();
}

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::open(const QString &localPath, SampleFormat format)
{
    Result<const MediaBackend *> backend = mediaBackend();
    if (!backend)
        return backend.error();
    return backend.value()->openDecoder(localPath, format);
}

Result<std::unique_ptr<AudioConverter>> AudioConverter::open(int inputRate, int inputChannels, int outputRate,
                                                             int outputChannels)
{
    Result<const MediaBackend *> backend = mediaBackend();
    if (!backend)
        return backend.error();
    return backend.value()->openConverter(inputRate, inputChannels, outputRate, outputChannels);
}

Result<TrackSummary> describeTracks(const QString &localPath)
{
    Result<const MediaBackend *> backend = mediaBackend();
    if (!backend)
        return backend.error();
    return backend.value()->describeTracks(localPath);
}

Result<TrackDetails> readTrackDetails(const QString &localPath)
{
    Result<const MediaBackend *> backend = mediaBackend();
    if (!backend)
        return backend.error();
    return backend.value()->readTrackDetails(localPath);
}

// An error from here may stem from the module or from the file; both travel the same way.
Result<CoverReading> readCoverPicture(const QString &localPath, qsizetype maxBytes)
{
    Result<const MediaBackend *> backend = mediaBackend();
    if (!backend)
        return backend.error();
    return backend.value()->readCoverPicture(localPath, maxBytes);
}

} // namespace listra::media
