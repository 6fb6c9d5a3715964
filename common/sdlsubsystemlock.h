#pragma once

#include <mutex>

namespace listra {

// Held while an SDL subsystem is started or stopped. SDL counts the users of its subsystems
// without a lock of its own, and the audio output and the game controllers start theirs from
// different threads (both count on the event subsystem).
inline std::mutex &sdlSubsystemLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace listra
