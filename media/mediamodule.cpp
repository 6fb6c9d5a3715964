// The entry point of the decoding module (FFmpeg); see mediabackend.h.
#include "media/audiocontainer.h"
#include "media/ffmpegaudioconverter.h"
#include "media/ffmpegaudiodecoder.h"
#include "media/ffmpegtrackdetails.h"
#include "media/mediabackend.h"

namespace listra::media {

namespace {

// A Result of the derived pointer is not the Result the table promises, so the value is moved out
// and wrapped again as the base type.
Result<std::unique_ptr<AudioDecoder>> openDecoder(const QString &localPath, SampleFormat format)
{
    auto decoder = FfmpegAudioDecoder::create(localPath, format);
    if (!decoder)
        return decoder.error();
    return std::unique_ptr<AudioDecoder>(std::move(decoder).value());
}

Result<TrackSummary> summarize(const QString &localPath)
{
    // Asks for Tracks::Any, as the summary itself tells whether there is audio.
    auto container = AudioContainer::open(localPath, AudioContainer::Tracks::Any);
    if (!container)
        return container.error();
    return TrackSummary{container.value()->hasAudio(), container.value()->firstTrackMediaType()};
}

Result<std::unique_ptr<AudioConverter>> openConverter(int inputRate, int inputChannels, int outputRate,
                                                      int outputChannels)
{
    auto converter = FfmpegAudioConverter::create(inputRate, inputChannels, outputRate, outputChannels);
    if (!converter)
        return converter.error();
    return std::unique_ptr<AudioConverter>(std::move(converter).value());
}

// Filled by position, so the order must follow MediaBackend. A change to that struct needs a new
// mediaBackendVersion, or an older module would pass the check.
constexpr MediaBackend backend{mediaBackendVersion, &openDecoder, &summarize, &openConverter,
                               &readTrackDetailsWithFfmpeg, &readCoverPictureWithFfmpeg};

} // namespace

} // namespace listra::media

// Gets its C linkage from the declaration in mediabackend.h; without it dlsym would not find the
// plain name. The table is static, so callers must not free it.
const listra::media::MediaBackend *listra_media_backend()
{
    return &listra::media::backend;
}
