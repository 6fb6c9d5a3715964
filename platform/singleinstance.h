#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace listra {

class BusObject;

// Keeps one running Listra per desktop session: the first process takes the name
// org.listra.Listra on the session bus; a later one hands its files to it (Open on
// /org/listra/Listra) and ends, so two processes never share the state and session files.
// Without a session bus every process runs alone.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    enum class Claim {
        first,      // this process holds the name and receives the files of later ones
        alone,      // no session bus: nothing to share with
        handedOver, // the running one has the files and is raised
        failed,     // another holds the name but did not take the files (failure() says why)
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Paths are taken as given: make them absolute first, the other process has its own folder.
    Claim claim(const QStringList &paths);
    [[nodiscard]] const QString &failure() const { return _failure; }

    static constexpr const char *serviceName = "org.listra.Listra";
    static constexpr const char *objectPath = "/org/listra/Listra";

signals:
    // Another process was started with these files (none: it was started to bring the window up).
    void openRequested(const QStringList &paths);

private:
    BusObject *_busObject;
    bool _registered = false;
    QString _failure;
};

} // namespace listra
