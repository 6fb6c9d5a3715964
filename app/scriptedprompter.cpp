#include "app/scriptedprompter.h"

#include <QTextStream>

namespace listra {

void ScriptedPrompter::asking()
{
    ++_questionsAsked;
    if (_whileAsking)
        _whileAsking();
}

bool ScriptedPrompter::confirm(const QString &message, const QString &, const QString &confirmTitle)
{
    asking();
    _lastQuestion = message;
    _lastConfirmTitle = confirmTitle;
    return _confirmationAnswer;
}

void ScriptedPrompter::tell(const QString &message)
{
    _spoken.append(message);
    _told.append(message);
    QTextStream(stderr) << message << Qt::endl;
    showStatus(message);
}

Prompter::QuitChoice ScriptedPrompter::askAfterFailedSave(const QString &path, const QString &reason)
{
    asking();
    _spoken.append(QStringLiteral("ask: %1: %2").arg(path, reason));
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

} // namespace listra
