#pragma once

#include "app/droppedfiles.h"

#include <QObject>

#include <functional>

class QWidget;

namespace listra {

// Takes the files, folders and session files dropped from a file manager anywhere on the window:
// on the window itself, so on every part of it that takes no drops of its own (the waveform,
// the timeline, the panels), and on the text fields watched here, which would otherwise take
// the file's path as text. The file list places drops between its rows itself.
class WindowDrops final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDrops)
public:
    using Handler = std::function<void(const DroppedFiles &dropped)>;

    // Makes the window take drops; `dropped` runs for each one, from the event loop.
    WindowDrops(QWidget &window, Handler dropped, QObject *parent = nullptr);
    ~WindowDrops() override;

    // A part of the window that takes drops of its own, whose drops of files go to the window.
    void watch(QWidget &widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler _dropped;
};

} // namespace listra
