// Loading a two-hour transcript and following the position through it as the window's tick
// does. Prints "read MS" (the bytes alone), "load MS" (read and parse) and "tick MS" (one tick of
// following, every 0.1 s through the recording), medians of several runs.
#include "model/fileio.h"
#include "model/transcriptreader.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace listra;

static double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: listra-transcriptbench TRANSCRIPT CUES\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto expected = std::size_t(std::atoll(argv[2]));
    std::size_t sink = 0;
    const double read = medianMs(21, [&] { sink += std::size_t(readWholeFile(path)->size()); });
    std::optional<Result<Transcript>> loaded;
    const double load = medianMs(21, [&] {
        loaded.reset();
        loaded.emplace(readTranscript(path));
    });
    if (!*loaded || (*loaded)->cues().size() != expected || (*loaded)->flaw()) {
        std::fprintf(stderr, "read %zu cues\n", *loaded ? (*loaded)->cues().size() : 0);
        return 1;
    }
    const Transcript &transcript = **loaded;
    std::vector<double> ticks;
    for (int i = 0; i < 72000; ++i)
        ticks.push_back(i * 0.1);
    const double follow = medianMs(5, [&] {
        std::optional<std::size_t> shown;
        for (const double t : ticks) {
            const std::optional<std::size_t> heard = transcript.cueAt(t);
            if (heard != shown) {
                shown = heard;
                ++sink;
            }
        }
    });
    std::printf("read %.4f\nload %.4f\ntick %.6f\n", read, load, follow / double(ticks.size()));
    return sink == 0 ? 1 : 0;
}
