/*
 * Maps each transport command to two strings: a translated name for people to read and a fixed
 * picture name for the program to look up. Both functions are plain switches without shared state,
 * so a new command needs a case in each, besides its entry in allTransportCommands and its case in
 * Transport::run.
 */
#include "controls/transportcommand.h"

#include <QCoreApplication>

namespace listra {

// The lookup runs on every call, so the result follows the translators installed at that moment; a
// name stored by a caller does not change with the language. The context "TransportCommand" and
// the English text together form the key, so rewording a text here loses its existing
// translations, and the English is shown until they are updated. The texts stay as literals inside
// the calls because Qt's lupdate collects them from the source.
QString transportCommandName(TransportCommand command)
{
    switch (command) {
    case TransportCommand::back1: return QCoreApplication::translate("TransportCommand", "Back 1 Second");
    case TransportCommand::back3: return QCoreApplication::translate("TransportCommand", "Back 3 Seconds");
    case TransportCommand::fwd1: return QCoreApplication::translate("TransportCommand", "Forward 1 Second");
    case TransportCommand::note: return QCoreApplication::translate("TransportCommand", "Note");
    case TransportCommand::pause: return QCoreApplication::translate("TransportCommand", "Pause");
    case TransportCommand::play: return QCoreApplication::translate("TransportCommand", "Play");
    case TransportCommand::preview: return QCoreApplication::translate("TransportCommand", "Preview");
    // Reset moves the position back to an existing zero, while Zero below sets a new one, so the
    // two names must stay distinct.
    case TransportCommand::reset: return QCoreApplication::translate("TransportCommand", "Reset to Zero");
    case TransportCommand::zero: return QCoreApplication::translate("TransportCommand", "Zero");
    case TransportCommand::volumeUp: return QCoreApplication::translate("TransportCommand", "Volume Up");
    case TransportCommand::volumeDown: return QCoreApplication::translate("TransportCommand", "Volume Down");
    case TransportCommand::slower: return QCoreApplication::translate("TransportCommand", "Slower");
    case TransportCommand::faster: return QCoreApplication::translate("TransportCommand", "Faster");
    case TransportCommand::phraseStart: return QCoreApplication::translate("TransportCommand", "Phrase Start");
    case TransportCommand::nextPhrase: return QCoreApplication::translate("TransportCommand", "Next Phrase");
    case TransportCommand::previousChapter: return QCoreApplication::translate("TransportCommand", "Previous Chapter");
    case TransportCommand::nextChapter: return QCoreApplication::translate("TransportCommand", "Next Chapter");
    case TransportCommand::loop: return QCoreApplication::translate("TransportCommand", "Loop");
    case TransportCommand::loopPhrase: return QCoreApplication::translate("TransportCommand", "Loop Phrase");
    case TransportCommand::drill: return QCoreApplication::translate("TransportCommand", "Drill");
    }
    // Reached only by a value that matches no enumerator, such as a number cast to the type; the
    // caller then gets an empty name.
    return {};
}

// These names are keys and are not translated, so they stay the same in every language. Each one
// equals its enumerator's spelling, but nothing ties the two together: renaming an enumerator
// leaves the string as it was.
QString transportCommandIconName(TransportCommand command)
{
    switch (command) {
    case TransportCommand::back1: return QStringLiteral("back1");
    case TransportCommand::back3: return QStringLiteral("back3");
    case TransportCommand::fwd1: return QStringLiteral("fwd1");
    case TransportCommand::note: return QStringLiteral("note");
    case TransportCommand::pause: return QStringLiteral("pause");
    case TransportCommand::play: return QStringLiteral("play");
    case TransportCommand::preview: return QStringLiteral("preview");
    case TransportCommand::reset: return QStringLiteral("reset");
    case TransportCommand::zero: return QStringLiteral("zero");
    case TransportCommand::volumeUp: return QStringLiteral("volumeUp");
    case TransportCommand::volumeDown: return QStringLiteral("volumeDown");
    case TransportCommand::slower: return QStringLiteral("slower");
    case TransportCommand::faster: return QStringLiteral("faster");
    case TransportCommand::phraseStart: return QStringLiteral("phraseStart");
    case TransportCommand::nextPhrase: return QStringLiteral("nextPhrase");
    case TransportCommand::previousChapter: return QStringLiteral("previousChapter");
    case TransportCommand::nextChapter: return QStringLiteral("nextChapter");
    case TransportCommand::loop: return QStringLiteral("loop");
    case TransportCommand::loopPhrase: return QStringLiteral("loopPhrase");
    case TransportCommand::drill: return QStringLiteral("drill");
    }
    // As with the names, a value outside the enumerators gives an empty string.
    return {};
}

} // namespace listra
