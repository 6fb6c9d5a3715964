#pragma once

#include <QSet>
#include <QString>

#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>

namespace listra {

// Where the desktop's libraries and services and the sound output say what they could not do,
// with the reason: the activity log, each reason once. The window hands over the log's writer when
// it is made; without one (a program without the window, a test) a problem goes to the standard
// error.
class ProblemLog final {
public:
    using Writer = std::function<void(const QString &problem)>;

    // Any thread. The writer runs on the reporting thread, one problem at a time; an empty
    // writer sends later problems to the standard error. A new writer has heard nothing yet.
    static void setWriter(Writer writer)
    {
        State &s = state();
        const std::lock_guard guard(s.mutex);
        s.writer = std::move(writer);
        s.said.clear();
    }

    // Any thread. A reason already said to the present writer is not said again.
    static void report(const QString &problem)
    {
        State &s = state();
        const std::lock_guard guard(s.mutex);
        if (s.said.contains(problem))
            return;
        s.said.insert(problem);
        if (s.writer) {
            s.writer(problem);
            return;
        }
        std::fprintf(stderr, "listra: %s\n", problem.toLocal8Bit().constData());
    }

private:
    struct State {
        std::mutex mutex;
        Writer writer;
        QSet<QString> said;
    };
    static State &state()
    {
        static State s;
        return s;
    }
};

} // namespace listra
