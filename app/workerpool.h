#pragma once

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace listra {

// Worker threads for reading files, whose owner never waits long for them. A read can block for
// good (a device that says it is a file, a network folder that went away); when the pool goes it
// waits a moment for its workers, and those still busy then are left to finish on their own, in
// a pool that is never deleted: neither the window nor the end of the program waits for them.
// What a worker hands back reaches the owner on the owner's thread, unless the owner is gone.
class WorkerPool final {
public:
    static constexpr std::chrono::milliseconds waitAtEnd{250};

    WorkerPool(QObject &owner, int maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // What a task calls to run something on the owner's thread: queued, and dropped when the
    // owner is gone by the time it would run.
    class Delivery {
    public:
        void operator()(std::function<void()> call) const;

    private:
        friend class WorkerPool;
        struct Owner;
        std::shared_ptr<Owner> _owner;
    };

    void start(std::function<void(const Delivery &deliver)> task);
    // Tasks not started yet are dropped.
    void clear();

private:
    Delivery _delivery;
    QThreadPool *_pool;
};

} // namespace listra
