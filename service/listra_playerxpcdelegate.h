#pragma once

#include "service/listra_playerxpc.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace listra {

// Accepts the clients of the service: the first request from a bus connection gives it a player
// state of its own, kept until that connection leaves the bus. Requests from one client never see
// another's state.
//
// The five request methods are called by the adaptor generated from the protocol's interface
// file, only from inside a D-Bus call; they answer through the caller's reply and the value they
// return is never sent.
class Listra_PlayerXPCDelegate final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Listra_PlayerXPCDelegate)

public:
    explicit Listra_PlayerXPCDelegate(const QDBusConnection &bus, QObject *parent = nullptr);
    ~Listra_PlayerXPCDelegate() override;

    [[nodiscard]] int clientCount() const { return static_cast<int>(_clients.size()); }

    qint64 setTime(double seconds);
    qint64 stop();
    qint64 start();
    qint64 setURL(const QString &url);
    double getTime();

signals:
    // A client arrived or left; count is the number now connected.
    void clientCountChanged(int count);

private:
    // The state of the connection that sent the current request, made on its first request.
    Listra_PlayerXPC &callerState();
    void forgetClient(const QString &uniqueName);
    // Replies to the current request, at most once, whenever the state calls them.
    Listra_PlayerXPC::StatusReply delayedStatusReply();
    Listra_PlayerXPC::TimeReply delayedTimeReply();

    QDBusConnection _bus;
    QDBusServiceWatcher _watcher;
    std::map<QString, std::unique_ptr<Listra_PlayerXPC>> _clients;
};

} // namespace listra
