/*
 * Builds the paths of the application's own files below the XDG base folders and looks after the
 * numbered recovery files. Those functions share one folder, one naming rule and one upper number,
 * so a file saved under a free name is found again by the later search. Finding a free name does
 * not reserve it.
 */
#include "model/applocations.h"

#include "model/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace listra {

namespace {

// The XDG rule: an unset, empty or relative value means the default under the home folder.
QString baseDirectory(const char *variable, const QString &defaultBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + defaultBelowHome;
}

QString inFolder(const QString &folder, const QString &name)
{
    (void)QDir().mkpath(folder);
    return folder + u'/' + name;
}

QString dataFolder()
{
    return baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/org.listra.Listra");
}

// Enough for every run that can have ended so before a start opened their files.
constexpr int recoveryFileNames = 100;

QString recoveryFileName(int number)
{
    return number == 1 ? QStringLiteral("recovery.listra") : QStringLiteral("recovery-%1.listra").arg(number);
}

QString stateFileName()
{
    return QStringLiteral("state.plist");
}

bool isRecoveryFileName(const QString &name)
{
    // Takes any number, even above recoveryFileNames, but not a name with ".damaged" after it.
    static const QRegularExpression pattern(QStringLiteral("^recovery(-[0-9]+)?\\.listra$"));
    return pattern.match(name).hasMatch();
}

} // namespace

QString stateFilePath()
{
    return inFolder(dataFolder(), stateFileName());
}

QString doNotDisturbFilePath()
{
    return inFolder(dataFolder(), QStringLiteral("do-not-disturb.ini"));
}

QString logFilePath()
{
    return inFolder(baseDirectory("XDG_STATE_HOME", QStringLiteral(".local/state")),
                    QStringLiteral("org.listra.listra.log.txt"));
}

QString coverCacheFolder()
{
    return baseDirectory("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/org.listra.Listra/covers");
}

QString freeRecoveryFilePath()
{
    const QString folder = dataFolder();
    // The last name is left out of the search: when the first 99 are taken, recovery-100.listra is
    // returned whether or not it exists.
    for (int number = 1; number < recoveryFileNames; ++number) {
        const QString path = inFolder(folder, recoveryFileName(number));
        if (!QFileInfo::exists(path))
            return path;
    }
    return inFolder(folder, recoveryFileName(recoveryFileNames));
}

std::optional<QString> firstRecoveryFilePath()
{
    // Only looks, so unlike freeRecoveryFilePath it does not create the folder. The lowest number
    // wins, not the newest file.
    const QString folder = dataFolder();
    for (int number = 1; number <= recoveryFileNames; ++number) {
        const QString path = folder + u'/' + recoveryFileName(number);
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

QStringList recoveryFilePaths()
{
    const QString folder = dataFolder();
    QList<QFileInfo> found;
    for (int number = 1; number <= recoveryFileNames; ++number) {
        const QFileInfo info(folder + u'/' + recoveryFileName(number));
        if (info.exists())
            found.append(info);
    }
    // Being stable, the sort leaves files with equal times in the order of their numbers.
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &info : std::as_const(found))
        paths.append(info.filePath());
    return paths;
}

QString setRecoveryFileAside(const QString &path)
{
    for (int number = 1; number < recoveryFileNames; ++number) {
        const QString aside = path + (number == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(number));
        // Files set aside earlier are kept, and the next number is tried.
        if (QFileInfo::exists(aside))
            continue;
        // Only the first free name is tried; if the rename fails, the result is empty, as it is
        // when all 99 names are taken.
        return QFile::rename(path, aside) ? aside : QString();
    }
    return {};
}

int removeStaleNewFilesOfOwnFiles()
{
    // The test gets the name without its leading dot and random ending, so it compares against the
    // final names. Leftovers of other files in the folder stay.
    return AtomicFile::removeStaleNewFiles(dataFolder(), [](const QString &name) {
        return name == stateFileName() || isRecoveryFileName(name);
    });
}

} // namespace listra
