#pragma once

#include <QUrl>

#include <functional>

namespace listra {

// The player state the service keeps for one client. The service shapes a player without
// playing anything: positions are answered from the stored value and the other requests are
// accepted and left alone.
//
// Each operation receives the reply it may call once. A reply that is never called is simply
// dropped with the operation; the transport decides what the waiting client then sees.
class Listra_PlayerXPC final {
public:
    using StatusReply = std::function<void(qint64 status)>;
    using TimeReply = std::function<void(double seconds)>;

    // Answers 0 at once; the position is not taken over.
    void setTime(double seconds, const StatusReply &reply);
    // Accepted without an answer.
    void stop(const StatusReply &reply);
    // Accepted without an answer.
    void start(const StatusReply &reply);
    // Accepted without an answer; the location is not opened.
    void setURL(const QUrl &url, const StatusReply &reply);
    // Answers the stored position.
    void getTime(const TimeReply &reply);

    [[nodiscard]] double desiredTime() const { return _desiredTime; }

private:
    // There is no audio engine in this process, so the stored position is the only one, and
    // no request changes it.
    double _desiredTime = 0;
};

} // namespace listra
