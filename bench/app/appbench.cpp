// Measurements of the application's session work that need no window:
//   listra-appbench add FOLDER [SESSION]  adds every file below FOLDER to an empty session, or
//                                         to the one in SESSION (prints: entries N, stall_ms
//                                         MAX, wall S, main_cpu_s S)
//   listra-appbench state SESSION INDEX   writes the state file that restores SESSION at INDEX
#include "app/fileadder.h"
#include "model/appstate.h"
#include "model/playlist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace listra;

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int add(const QString &folder, const QString &sessionPath)
{
    Playlist playlist;
    if (!sessionPath.isEmpty()) {
        Result<PlaylistPtr> loaded = Playlist::load(sessionPath);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", qPrintable(loaded.errorMessage()));
            return 1;
        }
        playlist.setItems((*loaded)->items());
    }
    const qsizetype before = playlist.items().size();
    FileAdder adder({QUrl::fromLocalFile(folder)});
    QObject::connect(&adder, &FileAdder::entryReady,
                     [&](const QUrl &url, const PlaylistEntryPtr &probed) { playlist.addEntry(url, probed); });
    QObject::connect(&adder, &FileAdder::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // How long the event loop goes without turning: what a window would feel as a freeze.
    QElapsedTimer sinceBeat;
    qint64 longestStallMs = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceBeat.restart() - beat.interval());
    });

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    sinceBeat.start();
    beat.start();
    adder.start();
    QCoreApplication::exec();
    const double cpu = threadCpuSeconds() - cpuBefore;
    std::printf("entries %lld\nstall_ms %lld\nwall %.6f\nmain_cpu_s %.6f\n",
                playlist.items().size() - before, longestStallMs,
                double(wall.nsecsElapsed()) / 1e9, cpu);
    return 0;
}

int state(const QString &sessionPath, qint64 index)
{
    AppState state;
    state.playlistURL = QUrl::fromLocalFile(sessionPath);
    state.currentEntryIndex = index;
    const Status written = saveAppState(state);
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.errorMessage()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("add"))
        return add(args[2], args.value(3));
    if (args.size() == 4 && args[1] == QLatin1String("state"))
        return state(args[2], args[3].toLongLong());
    std::fprintf(stderr, "usage: listra-appbench add FOLDER [SESSION] | state SESSION INDEX\n");
    return 2;
}
