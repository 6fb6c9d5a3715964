/*
 * Chooses at the release between removal and seek; a distance of exactly removeDistance still
 * seeks, and without a slider or player nothing happens.
 */
#include "views/notebutton.h"

#include "playback/playermanager.h"
#include "views/timeslider.h"

namespace listra {

void NoteButton::released(double distance)
{
    if (distance > removeDistance) {
        if (TimeSlider *slider = parentSlider())
            slider->removeNoteButton(this);
        return;
    }
    if (!_note)
        return;
    if (TimeSlider *slider = timeSlider(); slider && slider->player())
        slider->player()->setTime(_note->time);
}

} // namespace listra
