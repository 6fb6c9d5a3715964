#include "app/fileadder.h"

#include "media/audioformats.h"
#include "model/codepointorder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace listra {

struct FileAdder::Shared {
    std::atomic<bool> cancelled{false};
};

namespace {

constexpr int deliveryPassMs = 8;

// The URL itself and every regular file below it. Hidden entries are neither listed nor entered,
// and symlinks are not followed, so a link back up the tree cannot make the walk endless.
QList<QUrl> candidatesOf(const QUrl &url, const std::atomic<bool> &cancelled)
{
    QList<std::pair<QString, QUrl>> found{{url.toLocalFile(), url}};
    const QString root = url.toLocalFile();
    if (QFileInfo(root).isDir()) {
        QDirIterator it(QDir::cleanPath(root), QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !cancelled.load(std::memory_order_relaxed)) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isFile() && !info.isSymLink())
                found.append({path, QUrl::fromLocalFile(path)});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return codePointLess(a.first, b.first); });
    QList<QUrl> urls;
    urls.reserve(found.size());
    for (auto &item : found)
        urls.append(std::move(item.second));
    return urls;
}

// Whether a file the user did not name is worth a word when it is not audio: what its name says is
// audio or video (or a playlist), not the covers, notes and documents that lie beside lessons.
bool isNamedLikeAudio(const QString &path)
{
    static const QSet<QString> extensions(media::audioFileExtensions().cbegin(), media::audioFileExtensions().cend());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (extensions.contains(suffix))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.name().startsWith(QLatin1String("audio/")) || type.name().startsWith(QLatin1String("video/")))
        return true;
    return std::any_of(std::cbegin(media::playlistMimeTypes), std::cend(media::playlistMimeTypes),
                       [&type](const char *playlist) { return type.inherits(QString::fromLatin1(playlist)); });
}

// "PATH: a playlist, not audio" without the path, which the user sees already.
QString reasonOf(const QString &message, const QString &path)
{
    const QString prefix = path + QStringLiteral(": ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace

FileAdder::FileAdder(QList<QUrl> urls, QObject *parent) : FileAdder(std::move(urls), &PlaylistEntry::probe, parent) {}

FileAdder::FileAdder(QList<QUrl> urls, Probe probe, QObject *parent)
    : QObject(parent),
      _urls(std::move(urls)),
      _probe(std::move(probe)),
      _shared(std::make_shared<Shared>()),
      // Probing is mostly parsing headers from the page cache; on a slow disk the waits overlap too.
      _pool(*this, std::max(4, QThread::idealThreadCount()))
{
    _deliveryPass.setSingleShot(true);
    _deliveryPass.setInterval(0);
    connect(&_deliveryPass, &QTimer::timeout, this, &FileAdder::deliverReady);
}

FileAdder::~FileAdder()
{
    _shared->cancelled = true;
}

bool FileAdder::isCancelled() const
{
    return _shared->cancelled.load();
}

void FileAdder::start()
{
    if (_started)
        return;
    _started = true;
    emit progress(0, 0);
    _pool.start([this, shared = _shared, urls = _urls](const WorkerPool::Delivery &deliver) {
        QList<QUrl> all;
        for (const QUrl &url : urls) {
            if (shared->cancelled)
                return;
            all.append(candidatesOf(url, shared->cancelled));
        }
        // Runs only while the adder is there.
        deliver([this, all = std::move(all)]() mutable { listed(std::move(all)); });
    });
}

void FileAdder::cancel()
{
    if (_finished || _shared->cancelled.exchange(true))
        return;
    _pool.clear();
    _deliveryPass.stop();
    QMetaObject::invokeMethod(this, [this] { finish(true); }, Qt::QueuedConnection);
}

void FileAdder::listed(QList<QUrl> candidates)
{
    if (isCancelled())
        return;
    _candidates = std::move(candidates);
    const qsizetype count = _candidates.size();
    _results.resize(count);
    _refusals.resize(count);
    _done.fill(false, count);
    emit progress(0, count);
    if (count == 0) {
        finish(false);
        return;
    }
    const auto named = std::make_shared<const QSet<QUrl>>(_urls.cbegin(), _urls.cend());
    for (qsizetype i = 0; i < count; ++i) {
        _pool.start([this, shared = _shared, probe = _probe, named, i, url = _candidates[i]](
                        const WorkerPool::Delivery &deliver) {
            if (shared->cancelled)
                return;
            Result<PlaylistEntryPtr> entry = probe(url);
            QString refusal;
            const QString path = url.toLocalFile();
            if (!entry && !QFileInfo(path).isDir() && (named->contains(url) || isNamedLikeAudio(path)))
                refusal = reasonOf(entry.errorMessage(), path);
            deliver([this, i, entry = entry ? std::move(entry).value() : nullptr, refusal = std::move(refusal)]() mutable {
                probed(i, std::move(entry), std::move(refusal));
            });
        });
    }
}

void FileAdder::probed(qsizetype index, PlaylistEntryPtr entry, QString refusal)
{
    if (isCancelled())
        return;
    _refusals[index] = std::move(refusal);
    _results[index] = std::move(entry);
    _done[index] = true;
    if (index == _next && !_deliveryPass.isActive())
        _deliveryPass.start();
}

void FileAdder::deliverReady()
{
    QElapsedTimer pass;
    pass.start();
    const qsizetype before = _next;
    const QPointer<FileAdder> alive(this);
    // A handler (or a progress dialog that spins the event loop) may start another pass while
    // this one runs; each takes the next index before it emits, so the order holds.
    while (_next < _candidates.size() && _done[_next] && !isCancelled()) {
        if (pass.elapsed() >= deliveryPassMs) {
            _deliveryPass.start();
            break;
        }
        const qsizetype index = _next++;
        const PlaylistEntryPtr entry = std::exchange(_results[index], nullptr);
        if (const QString refusal = std::exchange(_refusals[index], QString()); !refusal.isEmpty()) {
            emit passedOver(_candidates[index], refusal);
            if (!alive)
                return;
        }
        emit entryReady(_candidates[index], entry);
        if (!alive)
            return;
    }
    if (isCancelled())
        return;
    if (_next != before)
        emit progress(_next, _candidates.size());
    if (alive && _next == _candidates.size())
        finish(false);
}

void FileAdder::finish(bool cancelled)
{
    if (_finished)
        return;
    _finished = true;
    emit finished(cancelled);
}

} // namespace listra
