/*
 * Settles what a release on the marker does by its distance: past the limit the parent slider
 * removes it, otherwise a player, if present, seeks to its time.
 */
#include "views/zerobutton.h"

#include "playback/playermanager.h"
#include "views/timeslider.h"

namespace listra {

QString ZeroButton::toolTip() const
{
    return QString::asprintf("%.2f", time());
}

void ZeroButton::released(double distance)
{
    if (distance > removeDistance) {
        if (TimeSlider *slider = parentSlider())
            slider->removeZeroButton(this);
        // Leaves even when there is no parent slider, so a long drag never ends in a seek.
        return;
    }
    if (TimeSlider *slider = timeSlider(); slider && slider->player())
        slider->player()->setTime(time());
}

} // namespace listra
