/*
 * Serves the cues of a shared, read-only transcript to a list view and keeps the row being heard
 * beside them. A new transcript resets the rows and forgets the heard one, so whoever follows the
 * playback has to set it again.
 */
#include "controls/transcriptcuemodel.h"

#include "model/formattime.h"

#include <climits>

namespace listra {

void TranscriptCueModel::setTranscript(std::shared_ptr<const Transcript> transcript)
{
    beginResetModel();
    _transcript = std::move(transcript);
    _heard.reset();
    endResetModel();
}

void TranscriptCueModel::setHeardRow(std::optional<std::size_t> row)
{
    _heard = row;
}

int TranscriptCueModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !_transcript)
        return 0;
    return int(std::min<std::size_t>(_transcript->cues().size(), INT_MAX));
}

QVariant TranscriptCueModel::data(const QModelIndex &index, int role) const
{
    // Without a transcript rowCount() is 0, so this also guards the dereference below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = std::size_t(index.row());
    const TranscriptCue &cue = _transcript->cues()[row];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cue.text;
    case Qt::ToolTipRole:
        return tr("Go to %1").arg(formatTime(cue.start, 1, 1));
    case startRole:
        return cue.start;
    case timeTextRole:
        return formatTime(cue.start, 0, 1);
    case heardRole:
        // An unset _heard equals no row.
        return _heard == row;
    default:
        return {};
    }
}

} // namespace listra
