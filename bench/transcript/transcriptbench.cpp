// Loading a two-hour transcript and following the position through it as the window's tick
// does. Prints "read MS" (the bytes alone), "load MS" (read and parse) and "tick MS" (one tick of
// the transcript pane following the position, every 0.1 s through the recording, with the
// repaints it asks for), medians of several runs.
#include "controls/transcriptpane.h"
#include "model/fileio.h"
#include "model/transcriptreader.h"

#include <QApplication>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    TranscriptPane pane;
    pane.resize(400, 600);
    pane.show();
    pane.showTranscript(std::make_shared<const Transcript>(std::move(**loaded)), path);
    // Laid out before the first tick, as it is by the time a user listens.
    for (int i = 0; i < 200; ++i)
        QApplication::processEvents();
    std::vector<double> ticks;
    for (int i = 0; i < 72000; ++i)
        ticks.push_back(i * 0.1);
    const double follow = medianMs(3, [&] {
        for (const double t : ticks) {
            pane.follow(t, true);
            QApplication::processEvents();
            sink += pane.heardCue() ? 1u : 0u;
        }
    });
    std::printf("read %.4f\nload %.4f\ntick %.6f\n", read, load, follow / double(ticks.size()));
    return sink == 0 ? 1 : 0;
}
