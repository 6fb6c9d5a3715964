// The peer of the start-up measurement: a Qt Widgets window of the main window's size that
// quits right after its first paint, as `listra` does with LISTRA_QUIT_AFTER_SHOW set. Built a
// second time linked with the decoding and output libraries, to show what loading them costs.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#ifdef LISTRA_BENCH_LINK_MEDIA
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}
#include <QSvgRenderer>
#include <SDL.h>
#include <soundtouch/SoundTouch.h>
#endif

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
#ifdef LISTRA_BENCH_LINK_MEDIA
    // Never true when measured; the calls keep the libraries in the program.
    if (argc > 99) {
        avformat_free_context(avformat_alloc_context());
        avcodec_find_decoder(AV_CODEC_ID_MP3);
        swr_free(nullptr);
        SDL_Quit();
        soundtouch::SoundTouch().clear();
        QSvgRenderer().isValid();
    }
#endif
    Window window;
    window.resize(1100, 760);
    window.show();
    return QApplication::exec();
}
