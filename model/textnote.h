#pragma once

#include <QString>

#include <memory>

namespace listra {

// A text pinned to a moment of an audio file. A reference type: the note set, a marker of the
// time slider and the note being shown share one object (TextNotePtr).
class TextNote final {
public:
    TextNote(double atTime, QString withText) : time(atTime), text(std::move(withText)) {}

    // Reads one line of a notes file: the first "minutes:seconds" stamp anywhere in the line,
    // the text after it (without the blanks that follow the stamp). Null when the line holds
    // no readable stamp. `keptWhole`, when given, is set false if the line had words before the
    // stamp, which the note does not keep.
    [[nodiscard]] static std::shared_ptr<TextNote> fromLine(const QString &line, bool *keptWhole = nullptr);

    double time; // seconds
    QString text;
};

using TextNotePtr = std::shared_ptr<TextNote>;

} // namespace listra
