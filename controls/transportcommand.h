#pragma once

#include <QString>

#include <array>

namespace listra {

// The transport's commands, as buttons, menu entries, shortcuts and gamepad buttons offer them.
enum class TransportCommand {
    back1,
    back3,
    fwd1,
    note,
    pause,
    play,
    preview,
    reset,
    zero,
    volumeUp,
    volumeDown,
    slower,
    faster,
    phraseStart,
    nextPhrase,
    previousChapter,
    nextChapter,
    loop,
    loopPhrase,
    drill,
};

inline constexpr std::array allTransportCommands{
    TransportCommand::back1,    TransportCommand::back3,     TransportCommand::fwd1,
    TransportCommand::note,     TransportCommand::pause,     TransportCommand::play,
    TransportCommand::preview,  TransportCommand::reset,     TransportCommand::zero,
    TransportCommand::volumeUp, TransportCommand::volumeDown, TransportCommand::slower,
    TransportCommand::faster,   TransportCommand::phraseStart, TransportCommand::nextPhrase,
    TransportCommand::previousChapter, TransportCommand::nextChapter, TransportCommand::loop,
    TransportCommand::loopPhrase, TransportCommand::drill,
};

// The name shown in menus and tool tips ("Back 1 Second").
[[nodiscard]] QString transportCommandName(TransportCommand command);
// The name of the command's button picture ("back1").
[[nodiscard]] QString transportCommandIconName(TransportCommand command);

} // namespace listra
