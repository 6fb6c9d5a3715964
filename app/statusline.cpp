#include "app/statusline.h"

#include <QStringList>

#include <algorithm>

namespace listra {

namespace {
// A short report stays long enough to be noticed; a long one as long as it takes to read it.
constexpr int shortestReportMs = 5000;
constexpr int longestReportMs = 20000;
constexpr int readingMsPerCharacter = 70;
constexpr int readingStartMs = 2000;
} // namespace

void StatusLine::report(const QString &message)
{
    _report = message;
}

void StatusLine::endReport()
{
    _report.clear();
}

bool StatusLine::setState(State state, const QString &message)
{
    QString &shown = _states[index(state)];
    if (shown == message)
        return false;
    shown = message;
    if (!message.isEmpty())
        _report.clear();
    return true;
}

QString StatusLine::text() const
{
    if (!_report.isEmpty())
        return _report;
    QStringList lasting;
    for (const QString &state : _states) {
        if (!state.isEmpty())
            lasting.append(state);
    }
    return lasting.join(QStringLiteral(" · "));
}

int StatusLine::reportMilliseconds(const QString &message)
{
    const qsizetype reading = readingStartMs + readingMsPerCharacter * message.size();
    return int(std::clamp<qsizetype>(reading, shortestReportMs, longestReportMs));
}

} // namespace listra
