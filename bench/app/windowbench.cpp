// Measurements of the main window while it plays (offscreen platform, SDL's dummy output):
//   listra-windowbench tick SESSION SECONDS     CPU of the tick with SESSION restored, playing
//                                               its current entry (prints: ticks, call_ms_mean,
//                                               call_ms_p95, call_ms_max, thread_ms_per_tick)
//   listra-windowbench memory SESSION SECONDS   plays the current entry of SESSION, then prints
//                                               the peak resident size (hwm_kb) and what the
//                                               resident pages are at the end
//   listra-windowbench waveform SESSION         selects every entry of SESSION in turn and prints
//                                               the milliseconds from each selection to the first
//                                               paint of its waveform (first_paint_ms, one line
//                                               per entry, in order)
#include "app/listeningcoordinator.h"
#include "app/mainwindow.h"
#include "app/sessioncontroller.h"
#include "model/playlist.h"
#include "waveform/waveformview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace listra;

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A field of /proc/self/status in kB ("VmHWM", "RssAnon", "RssFile"), or -1.
long statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Opens the session in a shown window and starts playing its current entry.
bool startPlaying(MainWindow &window, const QString &session)
{
    window.show();
    window.session().loadSession(QUrl::fromLocalFile(session));
    ListeningCoordinator &listening = window.listening();
    if (!listening.player().entry()) {
        std::fprintf(stderr, "the session's current entry does not play\n");
        return false;
    }
    listening.player().start();
    return true;
}

// Leaves the event loop without quit(), which would close the window and so stop the sound.
void runFor(double seconds)
{
    QTimer::singleShot(int(seconds * 1000), qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

int tick(const QString &session, double seconds)
{
    MainWindow window;
    if (!startPlaying(window, session))
        return 1;
    ListeningCoordinator &listening = window.listening();
    std::vector<double> calls;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double before = threadCpuMs();
        listening.updateElapsedTime();
        calls.push_back(threadCpuMs() - before);
    });
    // Let the first paint and the waveform's start settle before measuring.
    runFor(1.0);
    ticker.start();
    const double threadBefore = threadCpuMs();
    runFor(seconds);
    const double threadSpent = threadCpuMs() - threadBefore;
    if (!listening.player().isPlaying() || calls.empty()) {
        std::fprintf(stderr, "playback stopped during the measurement\n");
        return 1;
    }
    std::vector<double> sorted = calls;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double c : calls)
        sum += c;
    std::printf("ticks %zu\ncall_ms_mean %.6f\ncall_ms_p95 %.6f\ncall_ms_max %.6f\nthread_ms_per_tick %.6f\n",
                calls.size(), sum / double(calls.size()), sorted[sorted.size() * 95 / 100], sorted.back(),
                threadSpent / double(calls.size()));
    return 0;
}

int memory(const QString &session, double seconds)
{
    MainWindow window;
    if (!startPlaying(window, session))
        return 1;
    runFor(seconds);
    if (!window.listening().player().isPlaying()) {
        std::fprintf(stderr, "playback stopped during the measurement\n");
        return 1;
    }
    // Where the memory is at the end: mapped files (libraries, fonts) against the heap.
    std::printf("hwm_kb %ld\nrss_file_kb %ld\nrss_anon_kb %ld\nheap_in_use_kb %zu\n", statusKb("VmHWM"),
                statusKb("RssFile"), statusKb("RssAnon"), (mallinfo2().uordblks + mallinfo2().hblkhd) / 1024);
    return 0;
}

// Paints of the waveform view that show a picture, timed from when the watch began.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(WaveformView &view) : _view(view) { view.installEventFilter(this); }

    void start()
    {
        _seen = false;
        _clock.start();
    }
    [[nodiscard]] bool seen() const { return _seen; }
    [[nodiscard]] double milliseconds() const { return _milliseconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &_view && event->type() == QEvent::Paint && !_seen && !_view.image().isNull()
            && _view.opacity() > 0.0) {
            _seen = true;
            _milliseconds = double(_clock.nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    WaveformView &_view;
    QElapsedTimer _clock;
    bool _seen = false;
    double _milliseconds = 0;
};

int waveform(const QString &session)
{
    MainWindow window;
    window.show();
    window.session().loadSession(QUrl::fromLocalFile(session));
    auto *view = window.findChild<WaveformView *>();
    if (!view) {
        std::fprintf(stderr, "the window has no waveform view\n");
        return 1;
    }
    FirstPaintWatch watch(*view);
    // The first paint, the restored entry's waveform and the modules it loads settle first.
    runFor(1.5);
    const qsizetype entries = window.session().playlist().filteredItems().size();
    for (qsizetype row = 1; row < entries; ++row) {
        watch.start();
        window.listening().selectRow(row);
        QElapsedTimer waited;
        waited.start();
        while (!watch.seen() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!watch.seen()) {
            std::fprintf(stderr, "the waveform of row %lld was not painted within 10 s\n", row);
            return 1;
        }
        std::printf("first_paint_ms %.3f\n", watch.milliseconds());
        // The phrases found by the same reading arrive with the picture; let the fade run a little.
        runFor(0.3);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("org.listra"));
    QCoreApplication::setApplicationName(QStringLiteral("Listra"));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("tick"))
        return tick(args[2], args[3].toDouble());
    if (args.size() == 4 && args[1] == QLatin1String("memory"))
        return memory(args[2], args[3].toDouble());
    if (args.size() == 3 && args[1] == QLatin1String("waveform"))
        return waveform(args[2]);
    std::fprintf(stderr, "usage: listra-windowbench tick|memory SESSION SECONDS | waveform SESSION\n");
    return 2;
}
