/*
 * Answers position requests from one stored number that starts at 0; only setTime and getTime call
 * their reply, both before returning.
 */
#include "service/listra_playerxpc.h"

namespace listra {

void Listra_PlayerXPC::setTime(double /*seconds*/, const StatusReply &reply)
{
    reply(0);
}

void Listra_PlayerXPC::stop(const StatusReply & /*reply*/) {}

void Listra_PlayerXPC::start(const StatusReply & /*reply*/) {}

void Listra_PlayerXPC::setURL(const QUrl & /*url*/, const StatusReply & /*reply*/) {}

void Listra_PlayerXPC::getTime(const TimeReply &reply)
{
    reply(_desiredTime);
}

} // namespace listra
