#pragma once

#include <QString>
#include <QStringView>

namespace listra {

// The file beside an audio file that shares its name: the audio file's name without its last
// extension, then `extension` ("Lesson 3.mp3" and ".txt" give "Lesson 3.txt"; "a.b.mp3" gives
// "a.b.txt"; "Lesson" gives "Lesson.txt"). A leading dot names a hidden file rather than
// starting an extension. Empty when the path names no file.
[[nodiscard]] QString siblingPath(const QString &audioPath, QStringView extension);

} // namespace listra
