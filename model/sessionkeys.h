/*
 * Names the string keys of the session and state files, so that a writer and a reader using the
 * same constant cannot drift apart in spelling. The strings are part of the file format: after a
 * change to one, files written earlier hold a key that is no longer looked up, which fails the
 * decoding if the key is required and quietly reads as false, empty or none if it is not.
 */
#pragma once

#include <QLatin1StringView>

// The keys of the session and state files. Two keep a leading underscore ("_url",
// "_cachedDuration"); the other underscored fields are stored without it.
namespace listra::keys {

using namespace Qt::Literals::StringLiterals;

inline constexpr QLatin1StringView playlist = "playlist"_L1;
inline constexpr QLatin1StringView currentItem = "currentItem"_L1;
inline constexpr QLatin1StringView currentEntryIndex = "currentEntryIndex"_L1;
inline constexpr QLatin1StringView currentTime = "currentTime"_L1;
inline constexpr QLatin1StringView ageUnits = "ageUnits"_L1;
inline constexpr QLatin1StringView automaticallyMoveToHistory = "automaticallyMoveToHistory"_L1;
inline constexpr QLatin1StringView directoryPrefix = "directoryPrefix"_L1;

// This constant is the underscored key; docUrl below is the plain "url". Both have the same type,
// so using one for the other compiles and looks up the wrong key.
inline constexpr QLatin1StringView url = "_url"_L1;
inline constexpr QLatin1StringView prevTimeRangeSet = "prevTimeRangeSet"_L1;
inline constexpr QLatin1StringView currentTimeRangeSet = "currentTimeRangeSet"_L1;
inline constexpr QLatin1StringView zeros = "zeros"_L1;
inline constexpr QLatin1StringView playedDates = "playedDates"_L1;
inline constexpr QLatin1StringView storedBookmark = "storedBookmark"_L1;
inline constexpr QLatin1StringView cachedDuration = "_cachedDuration"_L1;
inline constexpr QLatin1StringView sideDocuments = "sideDocuments"_L1;
inline constexpr QLatin1StringView isCheckmarked = "isCheckmarked"_L1;
inline constexpr QLatin1StringView inHistory = "inHistory"_L1;
inline constexpr QLatin1StringView playedSinceHistory = "playedSinceHistory"_L1;

inline constexpr QLatin1StringView ranges = "ranges"_L1;
inline constexpr QLatin1StringView start = "start"_L1;
inline constexpr QLatin1StringView end = "end"_L1;

inline constexpr QLatin1StringView docUrl = "url"_L1;
inline constexpr QLatin1StringView tag = "tag"_L1;

inline constexpr QLatin1StringView relative = "relative"_L1;
inline constexpr QLatin1StringView base = "base"_L1;

inline constexpr QLatin1StringView playlistURL = "playlistURL"_L1;
inline constexpr QLatin1StringView currentListeningCounted = "currentListeningCounted"_L1;

} // namespace listra::keys
