#include "app/windowdrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace listra {

namespace {

DroppedFiles filesOf(const QDropEvent &event)
{
    const QMimeData *data = event.mimeData();
    return data && data->hasUrls() ? droppedFiles(data->urls()) : DroppedFiles();
}

} // namespace

WindowDrops::WindowDrops(QWidget &window, Handler dropped, QObject *parent)
    : QObject(parent), _dropped(std::move(dropped))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

WindowDrops::~WindowDrops() = default;

void WindowDrops::watch(QWidget &widget)
{
    widget.setAcceptDrops(true);
    widget.installEventFilter(this);
}

bool WindowDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Text dragged into a field is the field's; only files are the window's.
        if (filesOf(*drag).isEmpty())
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const DroppedFiles dropped = filesOf(*drop);
        if (dropped.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The file manager waits for the drop to end; adding and opening may ask questions.
        QMetaObject::invokeMethod(this, [this, dropped] { _dropped(dropped); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace listra
