#include "views/infoviewcontroller.h"

#include "model/formattime.h"
#include "views/arcprogressindicator.h"
#include "views/clock.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

namespace listra {

InfoViewController::InfoViewController(QWidget *parent)
    : QWidget(parent),
      _entryProgressIndicator(new ArcProgressIndicator(this)),
      _clock(new Clock(this)),
      _restProgressIndicator(new ArcProgressIndicator(this)),
      _elapsedTimeText(new QLabel(this)),
      _now([] { return QTime::currentTime(); })
{
    _elapsedTimeText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    _elapsedTimeText->setTextFormat(Qt::PlainText);
    _elapsedTimeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized for "999:59.99" once: a label of fixed size does not ask its panel for a new layout
    // each time its text changes, which is ten times a second.
    const QFontMetrics metrics = _elapsedTimeText->fontMetrics();
    _elapsedTimeText->setFixedSize(metrics.horizontalAdvance(QStringLiteral(" 999:59.99 ")), metrics.height() + 4);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(_entryProgressIndicator, 1);
    layout->addWidget(_clock, 1);
    layout->addWidget(_restProgressIndicator, 1);
    layout->addWidget(_elapsedTimeText);
}

InfoViewController::~InfoViewController() = default;

void InfoViewController::setClock(std::function<QTime()> now)
{
    _now = now ? std::move(now) : std::function<QTime()>([] { return QTime::currentTime(); });
}

void InfoViewController::refresh(const PlaylistEntryPtr &currentEntry, double playerTime)
{
    if (const std::optional<double> left = _restTimer.remainingFraction()) {
        _restProgressIndicator->setValue(*left);
        _restProgressIndicator->setContentVisible(true);
    } else {
        _restProgressIndicator->setContentVisible(false);
    }

    // A length of 0 gives no fraction to show, like an unknown one.
    const std::optional<double> duration = currentEntry ? currentEntry->duration() : std::nullopt;
    if (duration && *duration > 0) {
        _entryProgressIndicator->setValue(playerTime / *duration);
        _entryProgressIndicator->setContentVisible(true);
    } else {
        _entryProgressIndicator->setContentVisible(false);
    }

    // Whole minutes, so the hands (and the repaint) move once a minute.
    const QTime now = _now();
    const int minutes = now.isValid() ? now.hour() * 60 + now.minute() : 0;
    _clock->setMinutesSinceMidnight(minutes);

    if (playerTime != _shownTime) {
        _shownTime = playerTime;
        const QString text = formatTime(playerTime, 2, 2);
        if (text != _elapsedTimeText->text())
            _elapsedTimeText->setText(text);
    }
}

} // namespace listra
