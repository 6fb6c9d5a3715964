#pragma once

#include <QIcon>
#include <QToolButton>

namespace listra {

// A tool button whose icon is a template: only the icon's alpha is used, painted in the
// palette's button text colour for the button's state (disabled, hovered, checked), so
// monochrome artwork follows the light or dark appearance of the desktop.
// A button without an icon stays without one.
class TintedButton final : public QToolButton {
    Q_OBJECT
public:
    explicit TintedButton(QWidget *parent = nullptr);

    // The icon as painted: the source's artwork recoloured from the palette for every mode, the
    // same for both states.
    // Null when the source is null.
    [[nodiscard]] static QIcon templateIcon(const QIcon &source, const QPalette &palette, const QSize &size,
                                            qreal devicePixelRatio = 1.0);
    // One pixmap of source's alpha, filled with colour.
    [[nodiscard]] static QPixmap tinted(const QPixmap &source, const QColor &colour);

    // The icon this button paints with, for its current icon, palette and icon size.
    [[nodiscard]] QIcon paintedIcon() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QIcon _cachedIcon;
    mutable qint64 _cachedIconKey = 0;
    mutable qint64 _cachedPaletteKey = 0;
    mutable QSize _cachedSize;
    mutable qreal _cachedRatio = 0;
    mutable bool _cachedActive = false;
};

} // namespace listra
