#include "app/workerpool.h"

namespace listra {

struct WorkerPool::Delivery::Owner {
    std::mutex mutex;
    QObject *object;
};

void WorkerPool::Delivery::operator()(std::function<void()> call) const
{
    // Posted under the lock: the owner cannot go between the check and the post, and a posted
    // call whose receiver goes later is dropped by Qt.
    const std::lock_guard lock(_owner->mutex);
    if (_owner->object)
        QMetaObject::invokeMethod(_owner->object, std::move(call), Qt::QueuedConnection);
}

WorkerPool::WorkerPool(QObject &owner, int maxThreads) : _pool(new QThreadPool)
{
    _delivery._owner = std::make_shared<Delivery::Owner>();
    _delivery._owner->object = &owner;
    _pool->setMaxThreadCount(maxThreads);
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(_delivery._owner->mutex);
        _delivery._owner->object = nullptr;
    }
    _pool->clear();
    if (_pool->waitForDone(int(waitAtEnd.count())))
        delete _pool;
    // Otherwise a worker is stuck in a read: the pool stays, so that its destructor, which
    // waits without end, never runs.
}

void WorkerPool::start(std::function<void(const Delivery &deliver)> task)
{
    _pool->start([task = std::move(task), delivery = _delivery] { task(delivery); });
}

void WorkerPool::clear()
{
    _pool->clear();
}

} // namespace listra
