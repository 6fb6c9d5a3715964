// A run that turns do-not-disturb on and waits to be killed: the do-not-disturb test ends it
// with SIGKILL, as a crash would, and then starts anew.
#include "platform/desktopdonotdisturb.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    listra::DesktopDoNotDisturb doNotDisturb(QString::fromLocal8Bit(argv[1]));
    doNotDisturb.turnOn();
    std::printf("on\n");
    std::fflush(stdout);
    QThread::sleep(60);
    return 1;
}
