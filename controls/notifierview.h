#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QPropertyAnimation;

namespace listra {

// A white panel with a large picture that covers its parent for a moment and fades away, so
// a user away from the screen sees which command was taken. Hidden at rest.
//
// Pictures are looked up by name among the application's notifier images ("playNotifier",
// "pauseNotifier", ...).
class NotifierView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    explicit NotifierView(QWidget *parent = nullptr);
    ~NotifierView() override;

    // Hides the view and puts it above its siblings. Without a parent nothing happens.
    void install();
    // Covers the parent with the named picture and fades it out over fadeMilliseconds; an
    // unknown name shows nothing. A flash during a fade starts the fade again with the new
    // picture, so the last command taken is always shown in full.
    void flash(const QString &imageName);

    static constexpr int fadeMilliseconds = 1000;

    // Whether a picture of that name exists.
    [[nodiscard]] static bool hasImage(const QString &imageName);

    [[nodiscard]] qreal opacity() const { return _opacity; }
    void setOpacity(qreal opacity);

    // What the last flash showed: its name and the picture rendered for the view's size.
    [[nodiscard]] const QString &imageName() const { return _imageName; }
    [[nodiscard]] const QImage &renderedPicture() const { return _picture; }
    [[nodiscard]] QPropertyAnimation *fadeAnimation() const { return _fade; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeFinished();

    QString _imageName;
    QImage _picture;
    qreal _opacity = 1.0;
    QPropertyAnimation *_fade = nullptr;
};

} // namespace listra
