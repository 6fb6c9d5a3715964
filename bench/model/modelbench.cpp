// Times the table's list operations over a real session file: the filtered list (recomputed
// every run) and each sort. Prints one "NAME MILLISECONDS" line per operation (median of runs).
#include "model/fileio.h"
#include "model/playlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace listra;

// Takes the middle of the sorted times, so a few slow runs barely move the result: with 11 runs
// that is index 5, with 21 it is index 10. runs must be at least 1, or times stays empty and the
// index is out of range. What setup does happens before the clock starts and is not counted.
static double medianMs(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: listra-modelbench SESSION\n");
        return 2;
    }
    Result<PlaylistPtr> loaded = Playlist::load(QString::fromLocal8Bit(argv[1]));
    if (!loaded) {
        std::fprintf(stderr, "%s\n", loaded.errorMessage().toUtf8().constData());
        return 1;
    }
    // p refers into loaded, so loaded has to outlive the operations below.
    Playlist &p = **loaded;
    const QString sessionPath = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch;
    const QString savedPath = scratch.filePath(QStringLiteral("saved.listra"));
    std::size_t bytesRead = 0;
    // The sizes are added to a total that decides the exit code, so the result of the read stays
    // in use.
    const double read = medianMs(11, [] {}, [&] { bytesRead += std::size_t(readWholeFile(sessionPath)->size()); });
    // The previous result is freed in the setup, outside the timed part.
    std::optional<Result<PlaylistPtr>> kept;
    const double load = medianMs(11, [&] { kept.reset(); }, [&] { kept.emplace(Playlist::load(sessionPath)); });
    bytesRead += kept && *kept ? 1u : 0u;
    const double save = medianMs(11, [] {}, [&] { bytesRead += p.save(savedPath) ? 1u : 0u; });
    const QList<PlaylistEntryPtr> original = p.items();
    const int runs = 21;
    std::size_t sink = 0;

    // Clearing the text first makes the timed call a real change of filter, not a repeat of the
    // text already set.
    const double filter = medianMs(runs, [&] { p.setFilterText(QString()); },
                                   [&] {
                                       p.setFilterText(QStringLiteral("lesson 00"));
                                       sink += std::size_t(p.filteredItems().size());
                                   });
    // The last filter run leaves "lesson 00" set, so this asks again for a list whose filter has
    // not changed.
    const double cached = medianMs(runs, [] {}, [&] { sink += std::size_t(p.filteredItems().size()); });
    // A sort leaves its order behind. Without putting the loaded order back, the runs after the
    // first would time sorting an already sorted list.
    const auto restore = [&] { p.setItems(original); };
    const double title = medianMs(runs, restore, [&] { p.sortByTitle(); });
    const double directory = medianMs(runs, restore, [&] { p.sortByDirectory(); });
    const double age = medianMs(runs, restore, [&] { p.sortByAge(); });
    const double checked = medianMs(runs, restore, [&] { p.sortCheckedFirst(); });
    std::printf("read %.4f\nload %.4f\nsave %.4f\n", read, load, save);
    std::printf("filteredItems %.4f\nfilteredItems-cached %.6f\nsortByTitle %.4f\nsortByDirectory %.4f\n"
                "sortByAge %.4f\nsortCheckedFirst %.4f\n",
                filter, cached, title, directory, age, checked);
    // The timings are printed either way, but a filter that matched nothing leaves sink at 0 and
    // the exit code at 1.
    return sink == 0 || bytesRead == 0 ? 1 : 0;
}
