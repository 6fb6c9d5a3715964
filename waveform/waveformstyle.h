#pragma once

namespace listra {

// How the columns of a waveform are painted.
struct WaveformStyle {
    enum class Kind { striped, filled, gradient };

    Kind kind = Kind::filled;
    int period = 1; // striped only: every period-th column is drawn

    [[nodiscard]] static constexpr WaveformStyle striped(int period) { return {Kind::striped, period}; }
    [[nodiscard]] static constexpr WaveformStyle filled() { return {Kind::filled, 1}; }
    [[nodiscard]] static constexpr WaveformStyle gradient() { return {Kind::gradient, 1}; }

    friend constexpr bool operator==(const WaveformStyle &, const WaveformStyle &) = default;
};

} // namespace listra
