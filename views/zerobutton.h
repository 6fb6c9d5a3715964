#pragma once

#include "views/timesliderbutton.h"

namespace listra {

// The marker of one zero of the entry. A click seeks the player to the zero; a release
// further than removeDistance from the press deletes the zero.
class ZeroButton final : public TimeSliderButton {
    Q_OBJECT
public:
    using TimeSliderButton::TimeSliderButton;

protected:
    void released(double distance) override;
};

} // namespace listra
