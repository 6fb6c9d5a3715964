#include "app/noteentrycontroller.h"

#include "app/interceptingtextfield.h"
#include "app/recordeditor.h"
#include "controls/transport.h"
#include "model/textnoteset.h"

#include <algorithm>

namespace listra {

NoteEntryController::NoteEntryController(InterceptingTextField &field, Transport &transport, RecordEditor &edits,
                                         QWidget &keysOwner, QObject *parent)
    : QObject(parent), _field(field), _transport(transport), _edits(edits), _keysOwner(keysOwner)
{
    connect(&_field, &QLineEdit::returnPressed, this, [this] {
        confirmNote();
        _keysOwner.setFocus();
    });
    // Clicking into the field of the note shown, or typing there, starts editing that note.
    connect(&_field, &InterceptingTextField::focusEntered, this, [this] {
        if (!_editedNote && !_field.isReadOnly() && _currentNote)
            beginEditing(_currentNote, _entry);
    });
    connect(&_field, &QLineEdit::textEdited, this, [this] {
        if (!_editedNote && !_field.isReadOnly() && _currentNote)
            beginEditing(_currentNote, _entry);
    });
    // Clicking elsewhere keeps what was typed into the note.
    connect(&_field, &InterceptingTextField::focusLeft, this, [this] {
        if (confirmationDue())
            confirmNote();
        else
            endEditing();
    });
    connect(&_field, &InterceptingTextField::cancelRequested, this, [this] {
        cancelNote();
        _keysOwner.setFocus();
    });
    // An undo from the menu may take away the note being typed: the field stops holding it.
    connect(&_edits, &RecordEditor::changed, this, [this] {
        if (_editedNote && _editedEntry && !_editedEntry->noteSet().notes().contains(_editedNote))
            endEditing();
    });
}

NoteEntryController::~NoteEntryController() = default;

void NoteEntryController::showNoteNear(const PlaylistEntryPtr &entry, double seconds)
{
    _entry = entry;
    _seconds = seconds;
    if (!entry) {
        if (!_editedNote) {
            _field.setText(QString());
            _field.setToolTip(QString());
            _field.setReadOnly(true);
        }
        return;
    }
    _currentNote = entry->noteSet().noteNear(seconds);
    // What the user is typing stays as it is, however far the position has moved.
    if (_editedNote)
        return;
    const QString fieldText = _currentNote ? _currentNote->text : entry->directory();
    if (_field.text() != fieldText) {
        _field.setText(fieldText);
        // A long folder is cut at the field's end; the tool tip has all of it.
        _field.setToolTip(_currentNote ? QString() : fieldText);
    }
    _field.setReadOnly(!_currentNote);
}

void NoteEntryController::showShownPosition()
{
    showNoteNear(_entry, _seconds);
}

void NoteEntryController::beginEditing(TextNotePtr note, PlaylistEntryPtr entry)
{
    _editedNote = std::move(note);
    _editedEntry = std::move(entry);
    _editedNoteIsNew = false;
}

void NoteEntryController::endEditing()
{
    _field.setFrame(false);
    const bool wasEditing = _editedNote != nullptr;
    _editedNote.reset();
    _editedEntry.reset();
    _editedNoteIsNew = false;
    if (wasEditing)
        showShownPosition();
}

bool NoteEntryController::typedTextDiffers() const
{
    return _editedNote && _editedNote->text != _field.text();
}

bool NoteEntryController::confirmationDue() const
{
    return typedTextDiffers() || (_editedNote && _editedNoteIsNew && _field.text().isEmpty());
}

void NoteEntryController::confirmNote()
{
    if (!_editedNote) {
        // The folder text, or a note nobody typed into: nothing to write.
        _field.setFrame(false);
        return;
    }
    const TextNotePtr note = _editedNote;
    const PlaylistEntryPtr entry = _editedEntry;
    const QString text = _field.text();
    endEditing();
    if (entry)
        _edits.setNoteText(entry, note, text);
}

void NoteEntryController::cancelNote()
{
    const TextNotePtr note = _editedNote;
    const PlaylistEntryPtr entry = _editedEntry;
    const bool made = _editedNoteIsNew;
    // The field shows the note's own text again, or what is there once it is gone.
    endEditing();
    if (made && entry)
        _edits.discardNewNote(entry, note);
}

void NoteEntryController::keepTypedText()
{
    if (confirmationDue())
        confirmNote();
}

void NoteEntryController::focusNoteField()
{
    const PlaylistEntryPtr entry = _entry;
    const QList<TextNotePtr> before = entry ? entry->noteSet().notes() : QList<TextNotePtr>();
    _transport.note();
    if (entry && entry == _entry) {
        // The note the command made, not whichever note is near: an earlier one may be.
        const QList<TextNotePtr> &after = entry->noteSet().notes();
        const auto made = std::find_if(after.cbegin(), after.cend(),
                                       [&before](const TextNotePtr &note) { return !before.contains(note); });
        if (made != after.cend()) {
            if (_editedNote)
                keepTypedText();
            endEditing();
            beginEditing(*made, entry);
            _editedNoteIsNew = true;
            _field.setText((*made)->text);
            _field.setToolTip(QString());
            _field.setReadOnly(false);
        }
    }
    _field.setFocus(Qt::ShortcutFocusReason);
}

} // namespace listra
