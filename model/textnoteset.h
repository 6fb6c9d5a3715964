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
// stamp, words before a stamp) or bytes that are not UTF-8. Before a save replaces such a file,
// it is copied whole to the next free backup: "NAME.txt.bak", then "NAME.txt.2.bak",
// "NAME.txt.3.bak", ... (unless the newest backup holds those very bytes already), so a line
// typed by hand is never lost to a rewrite. The file is looked at again at each save.
class TextNoteSet final {
public:
    explicit TextNoteSet(const QUrl &mp3URL);
    TextNoteSet(const TextNoteSet &) = delete;
    TextNoteSet &operator=(const TextNoteSet &) = delete;

    // What the reader makes of a notes file's bytes.
    struct FileContent {
        QList<TextNotePtr> notes;
        bool keepsOtherText = false; // holds text that a save would drop
        bool isUtf8 = true;          // was UTF-8 throughout (with or without a byte-order mark)
    };
    [[nodiscard]] static FileContent parse(const QByteArray &bytes);
    [[nodiscard]] static QUrl textURLFor(const QUrl &mp3URL);

    // The complete content of the notes file for the current list.
    [[nodiscard]] QString fileText() const { return fileTextFor(_mp3URL, _notes); }
    [[nodiscard]] static QString fileTextFor(const QUrl &mp3URL, const QList<TextNotePtr> &notes);
    // Writes fileText() atomically as UTF-8, after keeping what the old file holds that the
    // writer drops. On failure the answer is one sentence naming the file and the reason, and
    // the set stays altered so that the next end of a listening tries again.
    Status save();
    // Removes the notes file instead of writing it, for a set emptied again whose file did not
    // exist before its notes were added; the set is then as written.
    Status removeFile();

    [[nodiscard]] const QUrl &mp3URL() const { return _mp3URL; }
    [[nodiscard]] const QUrl &textURL() const { return _textURL; }
    // File order, then insertion order; never re-sorted.
    [[nodiscard]] const QList<TextNotePtr> &notes() const { return _notes; }
    // Changed since last read or written.
    [[nodiscard]] bool isAltered() const { return _altered; }
    // Kept for the stored model; nothing sets it.
    [[nodiscard]] bool isLoaded() const { return _loaded; }
    [[nodiscard]] double preTrigger() const { return _preTrigger; }   // seconds
    [[nodiscard]] double postTrigger() const { return _postTrigger; } // seconds

    // Where a new note at that time goes: after every note at or before it.
    [[nodiscard]] qsizetype insertionIndex(double time) const;
    // A new note at its insertion index; the set is then altered.
    TextNotePtr addNote(double time, QString text = QString());
    // Removes the note at an index of notes(); the set is then altered.
    void removeNote(qsizetype index);
    // Puts a note back at an index of notes() (clamped to the list), as it was taken out.
    void insertNote(qsizetype index, TextNotePtr note);
    // The first note strictly within preTrigger before / postTrigger after the time; or null.
    [[nodiscard]] TextNotePtr noteNear(double time) const;

    // The numbered backups of the notes file: 1 is "NAME.txt.bak", n is "NAME.txt.n.bak".
    [[nodiscard]] QString backupPath(int number = 1) const;

private:
    void read();
    [[nodiscard]] Status keepWhatTheWriterDrops(const QString &path) const;

    const QUrl _mp3URL;
    const QUrl _textURL;
    QList<TextNotePtr> _notes;
    bool _altered = false;
    bool _loaded = false;
    const double _preTrigger = 3.0;
    const double _postTrigger = 3.0;
};

} // namespace listra
