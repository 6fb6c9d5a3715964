/*
 * Answers questions from preset members and records what was said. Each question passes through
 * asking() before its answer is read, so the work run there can still change that answer through a
 * setter. Messages and status texts are stored first, then passed to the window's prompter if
 * there is one; a told message reaches it only as a status text.
 */
#include "app/scriptedprompter.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace listra {

namespace {
// How a question after a failed save is kept among the messages.
const QString askedPrefix = QStringLiteral("ask: ");
} // namespace

void ScriptedPrompter::asking()
{
    ++_questionsAsked;
    if (_whileAsking)
        _whileAsking();
}

bool ScriptedPrompter::confirm(const QString &message, const QString &, const QString &confirmTitle)
{
    asking();
    // Stored after asking(), so work running inside the question still sees the previous one.
    _lastQuestion = message;
    _lastConfirmTitle = confirmTitle;
    return _confirmationAnswer;
}

void ScriptedPrompter::tell(const QString &message)
{
    _spoken.append(message);
    QTextStream(stderr) << message << Qt::endl;
    showStatus(message);
}

void ScriptedPrompter::showStatus(const QString &message)
{
    _lastStatus = message;
    if (_window)
        _window->showStatus(message);
}

void ScriptedPrompter::showLastingStatus(StatusLine::State state, const QString &message)
{
    _states.setState(state, message);
    if (_window)
        _window->showLastingStatus(state, message);
}

void ScriptedPrompter::endStatusReport()
{
    // Only the passing report ends; the lasting states in _states stay.
    _lastStatus.clear();
    if (_window)
        _window->endStatusReport();
}

QStringList ScriptedPrompter::told() const
{
    QStringList messages;
    // The prefix alone marks a question: "ask: a.listra: disk full" is skipped, "disk full" is
    // kept.
    for (const QString &said : _spoken)
        if (!said.startsWith(askedPrefix))
            messages.append(said);
    return messages;
}

Prompter::QuitChoice ScriptedPrompter::askAfterFailedSave(const QString &path, const QString &reason)
{
    asking();
    // Both values go in with one arg() call, so a "%2" within the path stays as it is.
    _spoken.append(askedPrefix + QStringLiteral("%1: %2").arg(path, reason));
    return _quitChoice;
}

Prompter::SaveChoice ScriptedPrompter::askToSaveChanges()
{
    asking();
    return _saveChoice;
}

Prompter::ChangedFileChoice ScriptedPrompter::askAboutChangedFile(const QString &)
{
    asking();
    return _changedFileChoice;
}

void ScriptedPrompter::chooseFiles(const FileChoice &choice, std::function<void(const QStringList &)> chosen)
{
    _dialogsAsked.append(choice.objectName);
    if (_window) {
        _window->chooseFiles(choice, std::move(chosen));
        return;
    }
    // The paths are copied now, so a later setChosenFiles() affects only later dialogs; `chosen`
    // runs after this method has returned.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [chosen = std::move(chosen), paths = _chosenFiles] { chosen(paths); });
}

void ScriptedPrompter::showProgress(FileAdder &adder)
{
    if (_window)
        _window->showProgress(adder);
}

QWidget *ScriptedPrompter::dialogParent() const
{
    return _window ? _window->dialogParent() : nullptr;
}

} // namespace listra
