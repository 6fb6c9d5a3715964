#pragma once

#include "model/playlistentry.h"
#include "model/textnote.h"

#include <QObject>

class QWidget;

namespace listra {

class InterceptingTextField;
class Prompter;
class TransportViewController;

// The note field: it shows the note near the position (or the entry's folder when there is
// none), and writes what the user types into that note and its notes file.
class NoteEntryController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteEntryController)
public:
    // `keysOwner` gets the keyboard back when the user leaves the field.
    NoteEntryController(InterceptingTextField &field, TransportViewController &transport, QWidget &keysOwner,
                        QObject *parent = nullptr);
    ~NoteEntryController() override;

    // Not owned; tells the user when a notes file cannot be written.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }

    // What the field shows for the entry (null: none) at a position in seconds.
    void showNoteNear(const PlaylistEntryPtr &entry, double seconds);
    [[nodiscard]] const TextNotePtr &currentNote() const { return _currentNote; }

    void noteTextCompleted();
    void confirmNote();
    // The Note command: a new note at the position, with the keys in the field.
    void focusNoteField();

private:
    InterceptingTextField &_field;
    TransportViewController &_transport;
    QWidget &_keysOwner;
    Prompter *_prompter = nullptr;
    PlaylistEntryPtr _entry;
    TextNotePtr _currentNote;
};

} // namespace listra
