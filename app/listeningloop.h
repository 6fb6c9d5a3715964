#pragma once

#include "model/marknavigation.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace listra {

class PlayerManager;

// The loop between marks: while it is on, sound that reaches the loop's end starts again at its
// start, through the player's position as any jump does, so every pass is recorded as heard
// like any listening. A pause, a jump outside the loop or another entry ends it. Main thread.
class ListeningLoop final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListeningLoop)
public:
    explicit ListeningLoop(PlayerManager &player, QObject *parent = nullptr);

    // How far, in seconds of the clock, the sound handed to the output runs ahead of what is
    // heard; the loop starts again when what was handed over reaches its end, so that nothing
    // past the end is heard. None by default.
    void setLeadSource(std::function<double()> lead) { _lead = std::move(lead); }

    void start(const LoopSpan &span);
    // Ends the loop (if on); `ended` is not sent.
    void stop();
    [[nodiscard]] bool isOn() const { return _span.has_value(); }
    [[nodiscard]] std::optional<LoopSpan> span() const { return _span; }

    // The player's position was written: a jump outside the loop ends it.
    void positionWritten();
    // The tick: a pause ends the loop; otherwise the start again is scheduled.
    void follow();

signals:
    // The sound went back to the loop's start.
    void wrapped();
    // The loop ended on its own (a pause, a jump outside it).
    void ended();

private:
    void end();
    // False when the loop ended.
    bool checkPaused();
    // Starts the loop again when it is due, or sets the timer for when it will be.
    void schedule();
    [[nodiscard]] double secondsUntilDue() const;

    PlayerManager &_player;
    std::function<double()> _lead;
    std::optional<LoopSpan> _span;
    bool _sawPlaying = false;
    bool _wrapping = false;
    QTimer _timer;
};

} // namespace listra
