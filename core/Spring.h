#pragma once
// A damped spring released from rest at 0 towards 1, given by its response (the period of its
// swing were it undamped, in seconds) and its damping fraction (1: no overshoot).

namespace quillon {

struct Spring
{
    double response = 0;
    double damping = 1;

    // How far it has come `age` seconds after its release: 0 at the start, exactly 1 once
    // settled; an underdamped spring passes 1 on its way.
    double progress(double age) const;
    // When its swing stays within a thousandth of the way.
    double settleTime() const;
};

} // namespace quillon
