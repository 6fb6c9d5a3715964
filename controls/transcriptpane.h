#pragma once

#include "model/transcript.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QStackedWidget;

namespace listra {

class FilterField;
class TranscriptCueModel;

// The transcript of the current entry beside the listening: every cue with its time, the cue
// being heard marked and kept in view while the file plays, a click on a cue to go there, and
// a search (Ctrl+F while the pane has the keyboard; Enter finds the next match, Escape ends it).
class TranscriptPane final : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptPane(QWidget *parent = nullptr);
    ~TranscriptPane() override;

    // The transcript of the entry now current; null when it has none, and the pane then says
    // which files it looked for beside `audioPath` (empty: no entry).
    void showTranscript(std::shared_ptr<const Transcript> transcript, const QString &audioPath);
    [[nodiscard]] const std::shared_ptr<const Transcript> &transcript() const;

    // The tick: marks the cue heard at the position and, with `keepInView`, scrolls it into
    // view unless the user has just scrolled the list himself.
    void follow(double seconds, bool keepInView);
    [[nodiscard]] std::optional<std::size_t> heardCue() const;

    // Shows the search field and gives it the keyboard.
    void startSearch();

    [[nodiscard]] QListView *cueList() const { return _list; }
    [[nodiscard]] FilterField *searchField() const { return _search; }

signals:
    // The user chose a cue (a click, or Enter on it): the listening goes to its start.
    void cueChosen(double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(bool fromNext);
    void endSearch();
    void keepHeardCueInView();

    TranscriptCueModel *_model;
    QStackedWidget *_stack;
    QListView *_list;
    QLabel *_absent;
    QWidget *_searchBar;
    FilterField *_search;
    QLabel *_matches;
    // Since the user last scrolled the list: following waits a moment, not to pull it away.
    QElapsedTimer _sinceUserScrolled;
};

} // namespace listra
