/*
 * Holds, for each thread, the latest error line FFmpeg logged, so that whoever sees a call fail
 * can show words instead of a bare code. A successful call does not empty the store, so clear()
 * belongs before an operation whose failure reason() is to explain.
 */
#include "media/ffmpeglog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace listra::media {

namespace {

thread_local std::string lastError;

void logCallback(void *, int level, const char *format, va_list arguments)
{
    // Level numbers grow with verbosity, so this drops warnings and anything chattier.
    if (level > AV_LOG_ERROR)
        return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        lastError = std::move(text);
}

} // namespace

void FfmpegLog::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The level governs FFmpeg's default callback; ours does its own filtering.
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(logCallback);
    });
}

void FfmpegLog::clear()
{
    lastError.clear();
}

QString FfmpegLog::reason(int errorCode)
{
    if (!lastError.empty())
        return QString::fromStdString(lastError);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace listra::media
