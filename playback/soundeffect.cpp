/*
 * Copies a sound resource to a temporary file, opens a player on it and rings that player on
 * request. If any step of the construction fails there is no player, and play does nothing.
 */
#include "playback/soundeffect.h"

#include "common/resourceloader.h"
#include "model/preferences.h"
#include "playback/audioplayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <cmath>

LISTRA_RESOURCE_LOADER(initialiseSoundResources, bell)

namespace listra {

SoundEffect::SoundEffect(const QString &name)
{
    initialiseSoundResources();
    QFile resource(QStringLiteral(":/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return;
    _file.reset(QTemporaryFile::createNativeFile(resource));
    if (!_file)
        return;
    // Only the handle is closed; the file itself stays on disk until the QTemporaryFile is
    // destroyed.
    _file->close();
    auto player = AudioPlayer::create(_file->fileName());
    if (!player)
        return;
    _avplayer = std::move(player).value();
    // The bell may be made on a timer's thread; it belongs with the rest of the sound.
    if (auto *app = QCoreApplication::instance())
        _avplayer->moveToThread(app->thread());
}

SoundEffect::~SoundEffect() = default;

float SoundEffect::volumeForAttenuation(float attenuation)
{
    // An attenuation of 0.25 gives the exponent 0.5 and a volume of about 0.316.
    return 1.0f / std::pow(10.0f, 2.0f * ((attenuation - 1.0f) + 1.0f));
}

void SoundEffect::play()
{
    if (!_avplayer)
        return;
    const float volume = volumeForAttenuation(Preferences::shared().restSoundAttenuation());
    _avplayer->setVolume(volume);
    // Stopping and rewinding first makes a ring during an earlier one start again from the
    // beginning.
    _avplayer->stop();
    _avplayer->setCurrentTime(0);
    _avplayer->play();
}

} // namespace listra
