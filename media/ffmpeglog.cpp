/*
 * Catches FFmpeg's log output and keeps its error lines per thread, in two separate stores.
 * logCallback fills both: the newest line for reason(), and a short list of distinct lines for
 * takeLines(). clear() empties just the first store and takeLines() just the second, so neither
 * disturbs the other's reader.
 */
#include "media/ffmpeglog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace listra::media {

namespace {

thread_local std::string lastError;
// Enough to say what was wrong with a file; a file damaged throughout says the same thing often.
constexpr std::size_t keptLines = 8;
thread_local std::vector<std::string> lines;
thread_local std::size_t droppedLines = 0;

void logCallback(void *, int level, const char *format, va_list arguments)
{
    if (level > AV_LOG_ERROR)
        return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return;
    // A text outside the kept eight counts every time it comes: a ninth one logged three times
    // adds 3 to droppedLines.
    if (std::find(lines.begin(), lines.end(), text) == lines.end()) {
        if (lines.size() < keptLines)
            lines.push_back(text);
        else
            ++droppedLines;
    }
    lastError = std::move(text);
}

} // namespace

void FfmpegLog::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The level binds FFmpeg's default callback alone; logCallback gets messages of every
        // level and filters them itself.
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(logCallback);
    });
}

void FfmpegLog::clear()
{
    lastError.clear();
}

QStringList FfmpegLog::takeLines()
{
    QStringList taken;
    for (const std::string &line : lines)
        taken.append(QString::fromStdString(line));
    if (droppedLines > 0)
        taken.append(QStringLiteral("(%1 more such messages)").arg(droppedLines));
    lines.clear();
    droppedLines = 0;
    return taken;
}

QString FfmpegLog::reason(int errorCode)
{
    // The stored line wins over the code, so call clear() before an operation or an older failure
    // may be reported.
    if (!lastError.empty())
        return QString::fromStdString(lastError);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace listra::media
