#include "views/infoviewcontroller.h"

#include "model/formattime.h"
#include "views/arcprogressindicator.h"
#include "views/clock.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>

namespace listra {

namespace {
constexpr int minimumDialSide = 36;
}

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

    _entryProgressIndicator->setToolTip(tr("How far the position has come through the file"));
    _clock->setToolTip(tr("The time of day"));
    _restProgressIndicator->setToolTip(tr("What is left of the rest break (it starts at every pause and at the end "
                                          "of a file)"));
    _elapsedTimeText->setToolTip(tr("The position in the file: minutes, seconds and hundredths"));

    // The three dials side by side, the position under them.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    int column = 0;
    for (QWidget *dial : {static_cast<QWidget *>(_entryProgressIndicator), static_cast<QWidget *>(_clock),
                          static_cast<QWidget *>(_restProgressIndicator)}) {
        dial->setMinimumSize(minimumDialSide, minimumDialSide);
        layout->addWidget(dial, 0, column++);
    }
    layout->addWidget(_elapsedTimeText, 1, 0, 1, column, Qt::AlignHCenter);
}

InfoViewController::~InfoViewController() = default;

void InfoViewController::setClock(std::function<QTime()> now)
{
    _now = now ? std::move(now) : std::function<QTime()>([] { return QTime::currentTime(); });
}

void InfoViewController::refresh(const PlaylistEntryPtr &currentEntry, double playerTime,
                                 std::optional<double> restLeft)
{
    if (restLeft) {
        _restProgressIndicator->setValue(*restLeft);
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
