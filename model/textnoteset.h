#pragma once

#include "common/result.h"
#include "model/textnote.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace listra {

// The notes of one audio file, kept in a plain-text file beside it ("Lesson 3.mp3" has
// "Lesson 3.txt"): the audio file's path on the first line, then one " m:ss text" line per note.
// The file is read once, at creation, and written only by save().
//
// A notes file may hold text a user typed that the writer would drop (lines without a time
// stamp, words before a stamp) or may be in another encoding than UTF-8. Such a file is copied
// to "NAME.txt.bak" before the first save replaces it, unless that backup already exists.
class TextNoteSet final {
public:
    explicit TextNoteSet(const QUrl &mp3URL);
    TextNoteSet(const TextNoteSet &) = delete;
    TextNoteSet &operator=(const TextNoteSet &) = delete;

    // What the reader makes of a notes file's bytes.
    struct FileContent {
        QList<TextNotePtr> notes;
        bool keepsOtherText = false; // holds text that a save would drop
        bool isUtf8 = true;          // was UTF-8 (with or without a byte-order mark)
    };
    [[nodiscard]] static FileContent parse(const QByteArray &bytes);
    [[nodiscard]] static QUrl textURLFor(const QUrl &mp3URL);

    // The complete content of the notes file for the current list.
    [[nodiscard]] QString fileText() const;
    // Writes fileText() atomically as UTF-8. On failure also prints "can't write URL" on stdout
    // and leaves `altered` set so that the next end of a listening tries again.
    Status save();

    // Where a new note at that time goes: after every note at or before it.
    [[nodiscard]] qsizetype insertionIndex(double time) const;
    // The first note strictly within preTrigger before / postTrigger after the time; or null.
    [[nodiscard]] TextNotePtr noteNear(double time) const;

    [[nodiscard]] QString backupPath() const;

    const QUrl mp3URL;
    const QUrl textURL;
    QList<TextNotePtr> notes; // file order, then insertion order; never re-sorted
    bool altered = false;     // changed since last read or written
    bool loaded = false;      // kept for the stored model; nothing reads it
    const double preTrigger = 3.0;  // seconds
    const double postTrigger = 3.0; // seconds

private:
    void read();

    bool _backUpBeforeSave = false;
};

} // namespace listra
