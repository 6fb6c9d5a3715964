#pragma once

#include "common/result.h"
#include "model/appstate.h"
#include "model/playlist.h"

#include <QByteArray>

namespace listra {

// The session and state files: binary property lists whose dictionaries and keys are fixed.
// Decoding is strict: a required key that is missing, or any key of the wrong kind, makes the
// whole file undecodable, and the error names the first offending key. Defaulted keys that are
// absent read as false or empty; optional keys that are absent read as none. An integer where a
// real is required is accepted, since it converts without loss.
//
// decodeSession gives the entries exactly as stored; Playlist::load then starts a new listening.
Result<PlaylistPtr> decodeSession(const QByteArray &bytes);
QByteArray encodeSession(const Playlist &playlist);

Result<AppState> decodeAppState(const QByteArray &bytes);
QByteArray encodeAppState(const AppState &state);

} // namespace listra
