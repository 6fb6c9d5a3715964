#include "app/noteentrycontroller.h"

#include "app/interceptingtextfield.h"
#include "app/prompter.h"
#include "controls/transportviewcontroller.h"
#include "model/textnoteset.h"

namespace listra {

NoteEntryController::NoteEntryController(InterceptingTextField &field, TransportViewController &transport,
                                         QWidget &keysOwner, QObject *parent)
    : QObject(parent), _field(field), _transport(transport), _keysOwner(keysOwner)
{
    connect(&_field, &QLineEdit::returnPressed, this, [this] {
        noteTextCompleted();
        _keysOwner.setFocus();
    });
    // Clicking elsewhere keeps what was typed into a note.
    connect(&_field, &QLineEdit::editingFinished, this, [this] {
        if (!_field.isReadOnly() && _currentNote && _currentNote->text != _field.text())
            noteTextCompleted();
    });
    connect(&_field, &InterceptingTextField::leaveRequested, this, [this] {
        if (!_field.isReadOnly() && _currentNote && _currentNote->text != _field.text())
            noteTextCompleted();
        else
            _field.setFrame(false);
        _keysOwner.setFocus();
    });
}

NoteEntryController::~NoteEntryController() = default;

void NoteEntryController::showNoteNear(const PlaylistEntryPtr &entry, double seconds)
{
    _entry = entry;
    if (!entry) {
        _field.setText(QString());
        _field.setToolTip(QString());
        _field.setReadOnly(true);
        return;
    }
    _currentNote = entry->noteSet().noteNear(seconds);
    const QString fieldText = _currentNote ? _currentNote->text : entry->directory();
    if (_field.text() != fieldText) {
        _field.setText(fieldText);
        // A long folder is cut at the field's end; the tool tip has all of it.
        _field.setToolTip(_currentNote ? QString() : fieldText);
    }
    _field.setReadOnly(!_currentNote);
}

void NoteEntryController::noteTextCompleted()
{
    confirmNote();
}

void NoteEntryController::confirmNote()
{
    _field.setFrame(false);
    if (_currentNote)
        _currentNote->text = _field.text();
    if (_entry) {
        // The answer names the notes file and the reason in one sentence.
        const Status saved = _entry->noteSet().save();
        if (!saved)
            _prompter->tell(saved.errorMessage());
    }
}

void NoteEntryController::focusNoteField()
{
    _transport.notePressed();
    _field.setFocus(Qt::ShortcutFocusReason);
}

} // namespace listra
