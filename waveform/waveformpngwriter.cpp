/*
 * Saves a waveform as PNG by passing the levels to a library loaded at run time and writing out
 * the bytes it hands back. Failures to load, draw or write all come back as an Error with readable
 * text.
 */
#include "waveform/waveformpngwriter.h"

#include "common/programmodule.h"
#include "model/fileio.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>

namespace listra {

namespace {

using EncodePng = int (*)(const float *levels, std::size_t count, float sampleMax, float noiseFloor, int width,
                          int height, char **png, std::size_t *pngSize);

// Holds either a usable encode pointer and an empty error, or a null pointer and the reason.
struct Module {
    EncodePng encode = nullptr;
    QString error;
};

Module load()
{
    const std::filesystem::path path = programModulePath(LISTRA_WAVEFORM_PNG_MODULE_RELATIVE_DIR,
                                                         LISTRA_WAVEFORM_PNG_MODULE_NAME,
                                                         LISTRA_WAVEFORM_PNG_MODULE_BUILD_PATH);
    // The handle stays open after success, because encode points into the library's code.
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return {nullptr, QStringLiteral("the waveform drawing module could not be loaded: %1")
                             .arg(QString::fromLocal8Bit(dlerror()))};
    auto encode = reinterpret_cast<EncodePng>(dlsym(handle, "listra_encode_waveform_png"));
    if (!encode)
        return {nullptr, QStringLiteral("the waveform drawing module %1 does not match this program")
                             .arg(QString::fromStdString(path.string()))};
    return {encode, {}};
}

} // namespace

Status writeWaveformPng(const std::vector<float> &levels, float sampleMax, float noiseFloor, int width, int height,
                        const QString &path)
{
    // Initialised once, even with concurrent first calls; a failed load is remembered too, so
    // later calls repeat the error without retrying.
    static const Module module = load();
    if (!module.encode)
        return Error{module.error};
    char *png = nullptr;
    std::size_t pngSize = 0;
    if (!module.encode(levels.data(), levels.size(), sampleMax, noiseFloor, width, height, &png, &pngSize))
        return Error{QStringLiteral("cannot write %1: the picture could not be drawn").arg(path)};
    // QByteArray copies the data, so the malloc buffer can be freed before the write, whose
    // failure returns early.
    const QByteArray bytes(png, qsizetype(pngSize));
    std::free(png);
    if (const Status written = writeWholeFileAtomically(path, bytes); !written)
        return Error{QStringLiteral("cannot write %1: %2").arg(path, written.errorMessage())};
    return {};
}

} // namespace listra
