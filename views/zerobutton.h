#pragma once

#include "views/timesliderbutton.h"

namespace listra {

// The marker of one zero of the entry. A click seeks the player to the zero; a release
// further than removeDistance from the press deletes the zero.
class ZeroButton final : public TimeSliderButton {
public:
    using TimeSliderButton::TimeSliderButton;

    // The zero in seconds with two decimals: "12.50".
    [[nodiscard]] QString toolTip() const override;

protected:
    void released(double distance) override;
};

} // namespace listra
