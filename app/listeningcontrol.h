#pragma once

#include <QtGlobal>

namespace listra {

// What the session operations need of the listening: the current entry and its row, the
// position, and the end of a listening. Implemented by the listening coordinator.
class ListeningControl {
public:
    virtual ~ListeningControl() = default;

    // Makes the entry at a row of the filtered list current (a row outside the list: none).
    virtual void selectEntry(qsizetype row) = 0;
    // The same, with that row selected alone in the table.
    virtual void selectRow(qsizetype row) = 0;
    virtual void refreshRows() = 0;
    virtual void clearRowSelection() = 0;

    // The player's position, in seconds.
    [[nodiscard]] virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual void pause() = 0;
    // Logs and finishes the current entry's listening.
    virtual void finishCurrentListening() = 0;
    virtual void forgetPreviousEntry() = 0;
    // Nothing of a closed session goes on sounding or recording.
    virtual void unloadEntry() = 0;
    // The session object was replaced: nothing found in the old one may be reused.
    virtual void sessionReplaced() = 0;
};

} // namespace listra
