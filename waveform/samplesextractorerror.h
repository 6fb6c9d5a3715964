#pragma once

#include <QString>

#include <optional>

namespace listra {

// Why a waveform extraction failed. platformError carries the decoder's own message when
// the file could not be opened for reading.
struct SamplesExtractorError {
    enum class Kind {
        audioTrackMediaTypeMissMatch,
        readingError,
        assetNotFound,
        audioTrackNotFound,
        extractionHasFailed,
        platformError,
    };

    Kind kind = Kind::extractionHasFailed;
    std::optional<QString> mediatype; // audioTrackMediaTypeMissMatch
    QString message;                  // readingError, platformError

    // One line for the standard output.
    [[nodiscard]] QString description() const
    {
        switch (kind) {
        case Kind::audioTrackMediaTypeMissMatch:
            return QStringLiteral("audioTrackMediaTypeMissMatch(mediatype: %1)").arg(mediatype.value_or(QStringLiteral("nil")));
        case Kind::readingError:
            return QStringLiteral("readingError(message: \"%1\")").arg(message);
        case Kind::assetNotFound:
            return QStringLiteral("assetNotFound");
        case Kind::audioTrackNotFound:
            return QStringLiteral("audioTrackNotFound");
        case Kind::extractionHasFailed:
            return QStringLiteral("extractionHasFailed");
        case Kind::platformError:
            return message;
        }
        return {};
    }
};

} // namespace listra
