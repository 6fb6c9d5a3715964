/*
 * Turns the desktop's notification switch to quiet and back, with a note on disk as the record
 * that it was turned. turnOn() writes the note before the switch, turnOff() acts only if there is
 * a note, and after a put-back the note is removed only if that succeeded. putBackLeftOver() does
 * the same for a note left by an earlier run, opening the switch from the desktop name in it.
 */
#include "platform/switchdonotdisturb.h"

#include "common/problemlog.h"

#include <QFile>
#include <QSettings>

namespace listra {

namespace {

const QString desktopKey = QStringLiteral("desktop");

QString nameOf(const NotificationSwitch &which)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(which.group), QLatin1String(which.key));
}

// sync() writes the file now, so that status() shows a failure before the switch is touched. The
// value itself is not stored: putBack() derives it from `which`.
bool notePutBack(const QString &file, const NotificationSwitch &which)
{
    QSettings note(file, QSettings::IniFormat);
    note.setValue(desktopKey, QString::fromLatin1(which.desktop));
    note.sync();
    return note.status() == QSettings::NoError;
}

// Back to the user's own value unless the user has already put it back.
Status putBack(BooleanSetting &setting, const NotificationSwitch &which)
{
    const Result<bool> now = setting.read();
    if (!now)
        return now.error();
    if (*now != which.quiet)
        return {};
    // turnOn() leaves a switch that is already quiet alone, so the user's own value must be the
    // opposite: where quiet is false, true is written.
    return setting.write(!which.quiet);
}

} // namespace

SwitchDoNotDisturb::SwitchDoNotDisturb(const NotificationSwitch &which, std::unique_ptr<BooleanSetting> setting,
                                       QString putBackFile)
    : _which(which), _setting(std::move(setting)), _putBackFile(std::move(putBackFile))
{
}

// Does not put the switch back: that takes a call of turnOff() beforehand.
SwitchDoNotDisturb::~SwitchDoNotDisturb() = default;

void SwitchDoNotDisturb::turnOn()
{
    const Result<bool> now = _setting->read();
    if (!now) {
        ProblemLog::report(QStringLiteral("Do not disturb could not be turned on: %1").arg(now.errorMessage()));
        return;
    }
    if (*now == _which.quiet)
        return;
    // Nothing is turned that could not be put back after a crash.
    if (!notePutBack(_putBackFile, _which)) {
        ProblemLog::report(QStringLiteral("Do not disturb could not be turned on: %1 cannot be written").arg(_putBackFile));
        return;
    }
    // If this fails, the note stays; turnOff() then finds the switch not quiet, writes nothing and
    // removes the note.
    if (const Status written = _setting->write(_which.quiet); !written)
        ProblemLog::report(QStringLiteral("Do not disturb could not be turned on: %1").arg(written.errorMessage()));
}

void SwitchDoNotDisturb::turnOff()
{
    if (!QFile::exists(_putBackFile))
        return;
    if (const Status put = putBack(*_setting, _which); !put) {
        ProblemLog::report(QStringLiteral("Do not disturb could not be turned off: %1").arg(put.errorMessage()));
        return;
    }
    QFile::remove(_putBackFile);
}

void SwitchDoNotDisturb::putBackLeftOver(const QString &putBackFile)
{
    if (!QFile::exists(putBackFile))
        return;
    const QString desktop = QSettings(putBackFile, QSettings::IniFormat).value(desktopKey).toString();
    const std::optional<NotificationSwitch> which = notificationSwitchNamed(desktop);
    if (!which) {
        // Not a note of ours, or of a desktop no longer known: nothing it names can be put back.
        QFile::remove(putBackFile);
        return;
    }
    Result<std::unique_ptr<BooleanSetting>> setting = openSetting(*which);
    const Status put = setting ? putBack(**setting, *which) : Status(setting.error());
    if (!put) {
        ProblemLog::report(
            QStringLiteral("Do not disturb left on by an earlier run could not be turned off: %1").arg(put.errorMessage()));
        return;
    }
    QFile::remove(putBackFile);
    ProblemLog::report(QStringLiteral("Do not disturb left on by an earlier run is off again (%1)").arg(nameOf(*which)));
}

} // namespace listra
