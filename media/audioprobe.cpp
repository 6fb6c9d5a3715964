/*
 * Opens a decoder just long enough to ask its duration; a failed open passes its error on.
 */
#include "media/audioprobe.h"

#include "media/audiodecoder.h"

namespace listra::media {

Result<double> probeDurationSeconds(const QString &localPath)
{
    auto decoder = AudioDecoder::open(localPath, SampleFormat::Int16);
    if (!decoder)
        return decoder.error();
    return decoder.value()->durationSeconds();
}

} // namespace listra::media
