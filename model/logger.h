#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace listra {

class PlaylistEntry;

// A plain-text diary of listening that only grows: a date line ": Dec 15, 2025" when the day
// changes, a folder line "> /Music/French/" when the folder changes, and time lines
// "10:15:32 AM 85% Lesson 01". Dates and times follow the current locale. Write failures print
// "Can't write to log" on stdout and lose the line; each write opens and closes the file.
class Logger final {
public:
    using Clock = std::function<QDateTime()>;

    // The log in the user's state folder.
    Logger();
    // The log at filePath; the clock gives "now" (the system clock when empty).
    explicit Logger(QString filePath, Clock clock = {});

    // Adds the text unchanged at the end of the file.
    void append(const QString &text);
    // A date line, when the date's text differs from the last one written in this run.
    void logDate(const QDateTime &date);
    // A time line with the text, after a date line when the day changed.
    void log(const QString &text);
    // The listening line of an entry that stops being current: nothing when its duration is
    // unknown or less than 10 % of it was played in this listening.
    void logEntry(PlaylistEntry &entry);

    [[nodiscard]] const QString &filePath() const { return _url; }

    // The locale's medium styles: the month abbreviated, no weekday; the time with seconds, no zone.
    [[nodiscard]] static QString mediumDate(const QDate &date, const QLocale &locale = QLocale());
    [[nodiscard]] static QString mediumTime(const QTime &time, const QLocale &locale = QLocale());

private:
    bool createFile();

    QString _prevDate;
    QString _lastDir;
    QString _url;
    Clock _clock;
};

} // namespace listra
