#pragma once

#include "model/playlistentry.h"
#include "model/textnote.h"

#include <QObject>

class QWidget;

namespace listra {

class InterceptingTextField;
class Prompter;
class Transport;

// The note field: it shows the note near the position (or the entry's folder when there is
// none), and writes what the user types into that note and its notes file.
//
// Once the user edits a note (the Note command made it, or they clicked into the field of the
// note shown, or typed there), that note is held until the text is confirmed (Return, leaving
// the field, Escape after a change) or left: the display does not replace the text meanwhile,
// and the text goes into that note of that entry wherever the position has moved.
class NoteEntryController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteEntryController)
public:
    // `keysOwner` gets the keyboard back when the user leaves the field.
    NoteEntryController(InterceptingTextField &field, Transport &transport, QWidget &keysOwner,
                        QObject *parent = nullptr);
    ~NoteEntryController() override;

    // Not owned; tells the user when a notes file cannot be written.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }

    // What the field shows for the entry (null: none) at a position in seconds; while a note is
    // being edited, only what the field would show afterwards.
    void showNoteNear(const PlaylistEntryPtr &entry, double seconds);
    // The note near the position; the one held while a note is being edited.
    [[nodiscard]] const TextNotePtr &currentNote() const { return _editedNote ? _editedNote : _currentNote; }

    // The user confirmed the field: the text goes into the note being edited and its notes file
    // is written. Confirming the read-only folder text writes nothing.
    void confirmNote();
    // What was typed and not yet confirmed is kept (the program is about to end).
    void keepTypedText();
    // The Note command: a new note at the position, with the keys in the field.
    void focusNoteField();

private:
    void beginEditing(TextNotePtr note, PlaylistEntryPtr entry);
    void endEditing();
    [[nodiscard]] bool typedTextDiffers() const;
    void showShownPosition();

    InterceptingTextField &_field;
    Transport &_transport;
    QWidget &_keysOwner;
    Prompter *_prompter = nullptr;
    // What the display last asked to show.
    PlaylistEntryPtr _entry;
    double _seconds = 0;
    TextNotePtr _currentNote;
    // The note being edited and the entry whose notes file it belongs to.
    TextNotePtr _editedNote;
    PlaylistEntryPtr _editedEntry;
};

} // namespace listra
