#pragma once

#include "common/result.h"
#include "model/transcript.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace listra {

// Only this much of a transcript file is read: a longer one is cut there (and said so), so that
// a file that is no transcript at all cannot fill the memory.
inline constexpr qint64 transcriptReadLimitBytes = qint64(16) << 20;

// The format a file name's extension gives (".srt", ".vtt", ".lrc", in any case); none for others.
[[nodiscard]] std::optional<Transcript::Format> transcriptFormatFor(const QString &path);

// The transcript beside an audio file: a plain file with its name and the extension .srt, .vtt
// or .lrc ("Lesson 3.mp3" has "Lesson 3.srt"), the first of them that exists in that order.
// Empty when there is none.
[[nodiscard]] QString transcriptPathFor(const QString &audioPath);

// Reads a transcript file with the notes files' encoding rules (UTF-8 with or without a
// byte-order mark, stray bytes as Windows-1252; UTF-16 and UTF-32 by their byte-order mark) and
// CRLF, LF or CR line ends. A damaged file gives what could be read and its first flaw; only a
// file that cannot be read at all is an error.
[[nodiscard]] Result<Transcript> readTranscript(const QString &path);
// The transcript beside the audio file; an error naming the audio file when there is none.
[[nodiscard]] Result<Transcript> readTranscriptBeside(const QString &audioPath);

// The cues of a transcript file's bytes.
[[nodiscard]] Transcript parseTranscript(const QByteArray &bytes, Transcript::Format format,
                                         const QString &path = QString());

} // namespace listra
