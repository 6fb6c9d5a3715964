#pragma once

#include <QObject>

class QSocketNotifier;

namespace listra {

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the terminal closing) as a Qt
// signal on the main thread, so that the program can save before it ends. The handler does no
// work: it writes the signal's number into a pipe that a socket notifier watches, and puts the
// default back, so that a second such signal ends the program at once. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // The default dispositions come back.
    ~TerminationSignals() override;

    // Installs the handlers; false (the signals keep their default) when that cannot be done.
    bool watch();

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *_notifier = nullptr;
};

} // namespace listra
