#include "app/scriptedprompter.h"

#include <QTextStream>

namespace listra {

bool ScriptedPrompter::confirm(const QString &, const QString &, const QString &)
{
    return _confirmationAnswer;
}

void ScriptedPrompter::tell(const QString &message)
{
    QTextStream(stderr) << message << Qt::endl;
    showStatus(message);
}

Prompter::QuitChoice ScriptedPrompter::askAfterFailedSave(const QString &, const QString &)
{
    return _quitChoice;
}

} // namespace listra
