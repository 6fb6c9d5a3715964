#pragma once

#include "model/playlistentry.h"
#include "waveform/phrasecache.h"

#include <QObject>
#include <QPointer>

namespace listra {

class WaveformView;

// Reads the waveform of a file in the background and hands the picture to the view; a result
// for a file or a size no longer shown is dropped. With a phrase cache, the same decode finds
// the file's phrases for it, unless it knows them already.
class WaveformLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveformLoader)
public:
    explicit WaveformLoader(WaveformView &view, QObject *parent = nullptr);
    ~WaveformLoader() override;

    void setPhraseCache(PhraseCache *phrases) { _phrases = phrases; }

    // Clears the view and reads the entry's file (null: the view stays empty) at the view's size.
    void load(const PlaylistEntryPtr &entry);

private:
    WaveformView &_view;
    QPointer<PhraseCache> _phrases;
    quint64 _generation = 0;
};

} // namespace listra
