// Arbitrary bytes as a transcript in each format. Besides not crashing, the cues must come out
// in the order of their starts and give phrases in order that never overlap.
#include "model/transcriptreader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using listra::Transcript;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Transcript::Format format : {Transcript::Format::SubRip, Transcript::Format::WebVtt, Transcript::Format::Lyrics}) {
        const Transcript transcript = listra::parseTranscript(bytes, format);
        const auto &cues = transcript.cues();
        for (std::size_t i = 0; i < cues.size(); ++i) {
            if ((cues[i].end && *cues[i].end < cues[i].start) || (i > 0 && cues[i].start < cues[i - 1].start))
                __builtin_trap();
        }
        const listra::PhraseList phrases = transcript.phrases(600);
        for (std::size_t i = 0; i < phrases.size(); ++i) {
            if (phrases[i].end < phrases[i].start || (i > 0 && phrases[i].start < phrases[i - 1].end))
                __builtin_trap();
        }
    }
    return 0;
}
