#pragma once

#include "model/playlistentry.h"

#include <QObject>

namespace listra {

class WaveformView;

// Reads the waveform of a file in the background and hands the picture to the view; a result
// for a file or a size no longer shown is dropped.
class WaveformLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveformLoader)
public:
    explicit WaveformLoader(WaveformView &view, QObject *parent = nullptr);
    ~WaveformLoader() override;

    // Clears the view and reads the entry's file (null: the view stays empty) at the view's size.
    void load(const PlaylistEntryPtr &entry);

private:
    WaveformView &_view;
    quint64 _generation = 0;
};

} // namespace listra
