#pragma once

#include "model/textnote.h"
#include "views/timesliderbutton.h"

namespace listra {

// The marker of one note of the entry. A click seeks the player to the note; a release further
// than removeDistance from the press deletes the note.
class NoteButton final : public TimeSliderButton {
public:
    using TimeSliderButton::TimeSliderButton;

    // The note's text.
    [[nodiscard]] QString toolTip() const override { return _note ? _note->text : QString(); }

    // The note marked; a marker without a note does nothing on a click.
    [[nodiscard]] const TextNotePtr &note() const { return _note; }
    void setNote(TextNotePtr note) { _note = std::move(note); }

protected:
    void released(double distance) override;

private:
    TextNotePtr _note;
};

} // namespace listra
