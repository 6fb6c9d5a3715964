#include "views/tintedbutton.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace listra {

TintedButton::TintedButton(QWidget *parent) : QToolButton(parent) {}

QPixmap TintedButton::tinted(const QPixmap &source, const QColor &colour)
{
    if (source.isNull())
        return source;
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // Keeps the artwork's coverage and drops its own colours.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

QIcon TintedButton::templateIcon(const QIcon &source, const QPalette &palette, const QSize &size,
                                 qreal devicePixelRatio)
{
    if (source.isNull())
        return {};
    const QColor normal = palette.color(palette.currentColorGroup() == QPalette::Disabled ? QPalette::Active
                                                                                        : palette.currentColorGroup(),
                                        QPalette::ButtonText);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor selected = palette.color(QPalette::Active, QPalette::HighlightedText);
    // The artwork has one shape for checked and unchecked alike: the Off pixmaps serve the On
    // state too (a pixmap icon falls back to the other state), so the shape is rendered once;
    // every transport button renders its icon here at start-up.
    // The shape always comes from the normal artwork: a style's own disabled rendering
    // would already have changed its coverage.
    const QPixmap shape = source.pixmap(size, devicePixelRatio, QIcon::Normal, QIcon::Off);
    const QPixmap inNormal = tinted(shape, normal);
    QIcon result;
    result.addPixmap(inNormal, QIcon::Normal, QIcon::Off);
    result.addPixmap(inNormal, QIcon::Active, QIcon::Off);
    result.addPixmap(tinted(shape, disabled), QIcon::Disabled, QIcon::Off);
    result.addPixmap(selected == normal ? inNormal : tinted(shape, selected), QIcon::Selected, QIcon::Off);
    return result;
}

QIcon TintedButton::paintedIcon() const
{
    const QIcon source = icon();
    if (source.isNull())
        return {};
    QPalette pal = palette();
    pal.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    const qreal ratio = devicePixelRatioF();
    if (_cachedIcon.isNull() || _cachedIconKey != source.cacheKey() || _cachedPaletteKey != pal.cacheKey()
        || _cachedSize != iconSize() || _cachedRatio != ratio || _cachedActive != isActiveWindow()) {
        _cachedIcon = templateIcon(source, pal, iconSize(), ratio);
        _cachedIconKey = source.cacheKey();
        _cachedPaletteKey = pal.cacheKey();
        _cachedSize = iconSize();
        _cachedRatio = ratio;
        _cachedActive = isActiveWindow();
    }
    return _cachedIcon;
}

void TintedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!option.icon.isNull())
        option.icon = paintedIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace listra
