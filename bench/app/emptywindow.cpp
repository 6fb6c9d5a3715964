// The peer of the start-up measurement: a Qt Widgets window of the main window's size that
// quits right after its first paint, as `listra` does with LISTRA_QUIT_AFTER_SHOW set.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {

class Window final : public QMainWindow {
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QMainWindow::event(event);
    }

private:
    bool _painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1100, 760);
    window.show();
    return QApplication::exec();
}
