#pragma once

#include "model/playlistentry.h"

#include <QList>
#include <QObject>

namespace listra {

class Prompter;

// File ▸ Export Notes…: the notes of one entry in any of the export formats, or of several
// entries in one Markdown or CSV file, written where the user chooses.
class NotesExporter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setPrompter(Prompter *prompter) { _prompter = prompter; }
    // Asks where to write, then writes atomically; the status bar says where, a message why not.
    void exportNotes(const QList<PlaylistEntryPtr> &entries);

private:
    Prompter *_prompter = nullptr;
};

} // namespace listra
