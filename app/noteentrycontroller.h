#pragma once

#include "model/playlistentry.h"
#include "model/textnote.h"

#include <QObject>

class QWidget;

namespace listra {

class InterceptingTextField;
class RecordEditor;
class Transport;

// The note field: it shows the note near the position (or the entry's folder when there is
// none), and writes what the user types into that note and its notes file.
//
// Once the user edits a note (the Note command made it, or they clicked into the field of the
// note shown, or typed there), that note is held until the text is confirmed (Return, leaving
// the field) or given up (Escape): the display does not replace the text meanwhile, and the text
// goes into that note of that entry wherever the position has moved. Giving up leaves the note as
// it was, and takes away a note the Note command had just made; a note confirmed empty is
// removed. Every change goes through the record editor, so that it can be undone.
class NoteEntryController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteEntryController)
public:
    // `keysOwner` gets the keyboard back when the user leaves the field.
    NoteEntryController(InterceptingTextField &field, Transport &transport, RecordEditor &edits, QWidget &keysOwner,
                        QObject *parent = nullptr);
    ~NoteEntryController() override;

    // What the field shows for the entry (null: none) at a position in seconds; while a note is
    // being edited, only what the field would show afterwards.
    void showNoteNear(const PlaylistEntryPtr &entry, double seconds);
    // The note near the position; the one held while a note is being edited.
    [[nodiscard]] const TextNotePtr &currentNote() const { return _editedNote ? _editedNote : _currentNote; }

    // The user confirmed the field: the text goes into the note being edited and its notes file
    // is written. Confirming the read-only folder text writes nothing.
    void confirmNote();
    // Escape: the note being edited keeps the text it had; one just made by the Note command goes.
    void cancelNote();
    // What was typed and not yet confirmed is kept (the program is about to end).
    void keepTypedText();
    // The Note command: a new note at the position, with the keys in the field.
    void focusNoteField();

private:
    void beginEditing(TextNotePtr note, PlaylistEntryPtr entry);
    void endEditing();
    [[nodiscard]] bool typedTextDiffers() const;
    // Whether leaving the field has something to confirm: text typed, or a note just made and
    // left empty, which then goes.
    [[nodiscard]] bool confirmationDue() const;
    void showShownPosition();

    InterceptingTextField &_field;
    Transport &_transport;
    RecordEditor &_edits;
    QWidget &_keysOwner;
    // What the display last asked to show.
    PlaylistEntryPtr _entry;
    double _seconds = 0;
    TextNotePtr _currentNote;
    // The note being edited and the entry whose notes file it belongs to.
    TextNotePtr _editedNote;
    PlaylistEntryPtr _editedEntry;
    // The note being edited was made by the Note command for this editing.
    bool _editedNoteIsNew = false;
};

} // namespace listra
