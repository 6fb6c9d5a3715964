#pragma once

#include <QString>

#include <array>

namespace listra {

// What the status bar says. A report of something that happened (files added, the loop ended,
// a write that failed) is shown for a while, long enough to read it, and goes earlier when a
// newer report or a changed state takes its place, or when the session it was about is
// replaced. A state that lasts (the current file cannot be opened, the loop or the drill, the
// filter) is shown while it lasts, whenever no report is.
class StatusLine final {
public:
    // The states, in the order they are shown when several last at once.
    enum class State {
        entry,      // the current file: it cannot be opened, its phrases are being found
        repetition, // the loop or the drill
        filter,     // the list shows only the titles that match
    };

    // A newer report replaces the one shown.
    void report(const QString &message);
    // The report shown is over: its time is up, or what it was about has gone.
    void endReport();
    // A state that began or changed (empty: it ended). A state that begins or changes is the
    // newest news and takes the place of the report; one that ends leaves the report. Answers
    // whether anything changed.
    bool setState(State state, const QString &message);

    [[nodiscard]] bool hasReport() const { return !_report.isEmpty(); }
    [[nodiscard]] const QString &state(State state) const { return _states[index(state)]; }
    // The line to show: the report, else the states that last, else nothing.
    [[nodiscard]] QString text() const;

    // How long a report stays on show: longer for a longer message.
    [[nodiscard]] static int reportMilliseconds(const QString &message);

private:
    [[nodiscard]] static std::size_t index(State state) { return static_cast<std::size_t>(state); }

    QString _report;
    std::array<QString, 3> _states;
};

} // namespace listra
