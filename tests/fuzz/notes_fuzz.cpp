// Arbitrary bytes as the content of a notes file. Besides not crashing, whatever the reader makes
// of them must survive being written and read again unchanged.
#include "model/textnoteset.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using listra::TextNoteSet;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const TextNoteSet::FileContent content = TextNoteSet::parse(bytes);

    static const QUrl audio = QUrl::fromLocalFile(QStringLiteral("/nonexistent-listra-fuzz/a.mp3"));
    const TextNoteSet::FileContent again = TextNoteSet::parse(TextNoteSet::fileTextFor(audio, content.notes).toUtf8());
    if (again.keepsOtherText || !again.isUtf8 || again.notes.size() != content.notes.size())
        __builtin_trap();
    for (qsizetype i = 0; i < content.notes.size(); ++i) {
        if (again.notes[i]->time != content.notes[i]->time || again.notes[i]->text != content.notes[i]->text)
            __builtin_trap();
    }
    return 0;
}
