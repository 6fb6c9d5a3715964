/*
 * Carries a signal out of its handler, where few calls are allowed, into Qt's event loop through a
 * pipe. The handler writes one byte, the notifier wakes the loop, and readPipe() emits received()
 * for each byte. The pipe ends are globals because a handler is given no user data.
 */
#include "platform/terminationsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace listra {

namespace {

constexpr std::array watchedSignals{SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber)
{
    // The write may change errno under the code that was interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    std::signal(signalNumber, SIG_DFL);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals()
{
    if (!_notifier)
        return;
    // The handlers go before the pipe, so that none writes to a closed descriptor.
    for (int signalNumber : watchedSignals)
        std::signal(signalNumber, SIG_DFL);
    delete _notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool TerminationSignals::watch()
{
    if (_notifier)
        return true;
    // Ends already open without a notifier here belong to another instance.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    _notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // The pipe does not block, so the loop ends once it is empty.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit received(byte);
}

} // namespace listra
