#pragma once

#include "common/result.h"
#include "media/audioconverter.h"
#include "media/audiodecoder.h"
#include "media/trackdetails.h"
#include "media/trackinfo.h"

#include <QString>

#include <memory>

namespace listra::media {

// The decoding library lives in a module of its own, loaded when audio is first needed: its
// dependencies are most of what the program would otherwise load before its window appears.
// The module hands out this table; the functions of media/ call through it.
struct MediaBackend {
    int version;
    Result<std::unique_ptr<AudioDecoder>> (*openDecoder)(const QString &localPath, SampleFormat format);
    Result<TrackSummary> (*describeTracks)(const QString &localPath);
    Result<std::unique_ptr<AudioConverter>> (*openConverter)(int inputRate, int inputChannels, int outputRate,
                                                             int outputChannels);
    Result<TrackDetails> (*readTrackDetails)(const QString &localPath);
    Result<CoverReading> (*readCoverPicture)(const QString &localPath, qsizetype maxBytes);
};

inline constexpr int mediaBackendVersion = 3;

// The module, loaded on the first call (from any thread); null with the reason when it cannot be.
[[nodiscard]] Result<const MediaBackend *> mediaBackend();
// Loads the module ahead of need, e.g. on a worker thread once the window shows.
void preloadMediaBackend();

} // namespace listra::media

// The one symbol the module exports.
extern "C" __attribute__((visibility("default"))) const listra::media::MediaBackend *listra_media_backend();
