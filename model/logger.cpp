/*
 * Appends listening lines to a text file and derives the shorter date and time formats they use.
 * logEntry() decides whether an entry is worth a line and writes the folder when it changed; log()
 * adds the time and lets logDate() put a date line first. Everything ends in append(), which opens
 * the file anew for each write. The last date and folder are remembered only in memory.
 */
#include "model/logger.h"

#include "model/applocations.h"
#include "model/fileio.h"
#include "model/playlistentry.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace listra {

namespace {

void reportFailure()
{
    std::fputs("Can't write to log\n", stdout);
    std::fflush(stdout);
}

// The runs of one pattern letter in a date/time format, outside quoted literal text.
struct FormatRun {
    qsizetype start;
    qsizetype length;
};

// Letters in quotes are literal text: in "d 'de' MMMM" only the first d is a run. A doubled quote
// flips the state twice and so leaves it unchanged.
QList<FormatRun> runsOf(const QString &format, QChar letter)
{
    QList<FormatRun> runs;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || format[i] != letter) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format[end] == letter)
            ++end;
        runs.append({i, end - i});
        i = end;
    }
    return runs;
}

// Blanks and punctuation that join a removed field to its neighbours; quotes start literals.
bool isJoiner(QChar c)
{
    return c != u'\'' && (c.isSpace() || c.isPunct());
}

// Removes the field at the run and the separators that joined it to the rest.
QString withoutField(QString format, FormatRun run)
{
    qsizetype from = run.start;
    qsizetype to = run.start + run.length;
    if (from > 0 && to < format.size() && format[from - 1] == u'(' && format[to] == u')') {
        --from;
        ++to;
    }
    // A leading field takes the separators after it along, any other field those before it: "dddd,
    // MMMM d" becomes "MMMM d", and "HH:mm:ss (t)" becomes "HH:mm:ss".
    if (from == 0) {
        while (to < format.size() && isJoiner(format[to]))
            ++to;
    } else {
        while (from > 0 && isJoiner(format[from - 1]))
            --from;
    }
    return format.remove(from, to - from).trimmed();
}

} // namespace

QString Logger::mediumDate(const QDate &date, const QLocale &locale)
{
    // The locale's long form without the weekday and with the month abbreviated.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Three or more d's mean a weekday name, fewer the day of the month. The loop must stop after
    // a removal, since the positions of the other runs no longer fit.
    for (const FormatRun &run : runsOf(format, u'd')) {
        if (run.length >= 3) {
            format = withoutField(format, run);
            break;
        }
    }
    for (const FormatRun &run : runsOf(format, u'M')) {
        if (run.length == 4) {
            format.remove(run.start, 1);
            break;
        }
    }
    return locale.toString(date, format);
}

QString Logger::mediumTime(const QTime &time, const QLocale &locale)
{
    // The locale's long form, which shows seconds, without the time zone.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The runs are searched again after each removal because it shifts the positions.
    for (QList<FormatRun> zone = runsOf(format, u't'); !zone.isEmpty(); zone = runsOf(format, u't'))
        format = withoutField(format, zone.first());
    return locale.toString(time, format);
}

Logger::Logger() : Logger(logFilePath()) {}

Logger::Logger(QString filePath, Clock clock) : _url(std::move(filePath)), _clock(std::move(clock))
{
    if (!_clock)
        _clock = [] { return QDateTime::currentDateTime(); };
    if (!QFileInfo::exists(_url))
        (void)createFile();
}

bool Logger::createFile()
{
    if (!writeWholeFileAtomically(_url, "Listra Log\n")) {
        reportFailure();
        return false;
    }
    return true;
}

void Logger::append(const QString &text)
{
    // A log removed while the program runs starts again with its header.
    if (!QFileInfo::exists(_url) && !createFile())
        return;
    const QByteArray bytes = text.toUtf8();
    QFile file(_url);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportFailure();
        return;
    }
    // QFile buffers writes, so a full disk may show only at flush().
    if (file.write(bytes) != bytes.size() || !file.flush())
        reportFailure();
    file.close();
}

void Logger::logDate(const QDateTime &date)
{
    const QString text = mediumDate(date.date());
    if (text == _prevDate)
        return;
    _prevDate = text;
    append(QStringLiteral(": ") + text + u'\n');
}

void Logger::log(const QString &text)
{
    // One reading of the clock serves both lines, so the date line and the time can't disagree
    // around midnight.
    const QDateTime now = _clock();
    logDate(now);
    append(mediumTime(now.time()) + u' ' + text + u'\n');
}

void Logger::logEntry(PlaylistEntry &entry)
{
    if (!entry.duration())
        return;
    const double fraction = entry.playedFraction(entry.ensureCurrentTimeRangeSet());
    // Rounds to a whole percent before the test: 0.096 gives 10 and is logged, 0.094 gives 9 and
    // is not. The negated comparison below also rejects NaN.
    const double percent = std::trunc(fraction * 100.0 + 0.5);
    if (!(percent >= 10.0) || !std::isfinite(percent))
        return;

    const QString path = entry.url().toLocalFile();
    // The folder keeps its closing slash. Without a slash in the path, lastIndexOf() gives -1, so
    // the whole path is the name and the folder is empty.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString folder = path.chopped(name.size());
    if (folder != _lastDir) {
        _lastDir = folder;
        append(QStringLiteral("> ") + folder + u'\n');
    }
    log(QString::number(percent, 'f', 0) + QStringLiteral("% ") + titleForFileName(name));
}

} // namespace listra
