#pragma once

#include <QByteArray>
#include <QString>

namespace listra {

// The text of a file typed by people, whatever editor wrote it: UTF-16 or UTF-32 when a
// byte-order mark says so (or, without one, when the file's first character is
// `expectedFirstCharacter` in one of them; 0 expects nothing); otherwise UTF-8 with or without
// a byte-order mark, where each byte that begins no valid sequence stands for its Windows-1252
// character. A file typed in UTF-8 with one stray byte keeps every other character, and a file
// wholly in the common Western 8-bit encoding reads as that encoding. `isUtf8` is set false
// when the bytes were anything but clean UTF-8.
[[nodiscard]] QString decodeText(const QByteArray &bytes, char16_t expectedFirstCharacter, bool *isUtf8);

} // namespace listra
