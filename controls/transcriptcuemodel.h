#pragma once

#include "model/transcript.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>

namespace listra {

// The cues of one transcript as rows, and which of them is being heard.
class TranscriptCueModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The cue's start in seconds (double), and whether it is the one heard (bool).
    static constexpr int startRole = Qt::UserRole + 1;
    static constexpr int heardRole = Qt::UserRole + 2;
    // The start as the window shows times ("1:05").
    static constexpr int timeTextRole = Qt::UserRole + 3;

    using QAbstractListModel::QAbstractListModel;

    // Null: no rows.
    void setTranscript(std::shared_ptr<const Transcript> transcript);
    [[nodiscard]] const std::shared_ptr<const Transcript> &transcript() const { return _transcript; }

    [[nodiscard]] std::optional<std::size_t> heardRow() const { return _heard; }
    // Says nothing to the views: a list of rows of different heights lays all of them out
    // again at every change of data, so the view repaints the two rows itself.
    void setHeardRow(std::optional<std::size_t> row);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    std::shared_ptr<const Transcript> _transcript;
    std::optional<std::size_t> _heard;
};

} // namespace listra
