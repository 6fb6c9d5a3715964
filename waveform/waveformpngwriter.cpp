#include "waveform/waveformpngwriter.h"

#include "common/programmodule.h"

#include <dlfcn.h>

#include <cstddef>
#include <filesystem>

namespace listra {

namespace {

using WritePng = int (*)(const float *levels, std::size_t count, float sampleMax, float noiseFloor, int width,
                         int height, const char *utf8Path);

struct Module {
    WritePng write = nullptr;
    QString error;
};

Module load()
{
    const std::filesystem::path path = programModulePath(LISTRA_WAVEFORM_PNG_MODULE_RELATIVE_DIR,
                                                         LISTRA_WAVEFORM_PNG_MODULE_NAME,
                                                         LISTRA_WAVEFORM_PNG_MODULE_BUILD_PATH);
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return {nullptr, QStringLiteral("the waveform drawing module could not be loaded: %1")
                             .arg(QString::fromLocal8Bit(dlerror()))};
    auto write = reinterpret_cast<WritePng>(dlsym(handle, "listra_write_waveform_png"));
    if (!write)
        return {nullptr, QStringLiteral("the waveform drawing module %1 does not match this program")
                             .arg(QString::fromStdString(path.string()))};
    return {write, {}};
}

} // namespace

Status writeWaveformPng(const std::vector<float> &levels, float sampleMax, float noiseFloor, int width, int height,
                        const QString &path)
{
    static const Module module = load();
    if (!module.write)
        return Error{module.error};
    if (module.write(levels.data(), levels.size(), sampleMax, noiseFloor, width, height, path.toUtf8().constData()) != 0)
        return Error{QStringLiteral("cannot write %1").arg(path)};
    return {};
}

} // namespace listra
