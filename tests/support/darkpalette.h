#pragma once

// A dark desktop's palette, as GTK's Adwaita dark gives Qt through its gtk3 platform theme: for
// the tests of what the views draw in the palette's colours.

#include <QColor>
#include <QPalette>

namespace listra::test {

inline QPalette darkPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xec));
        palette.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
        palette.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xec));
        palette.setColor(group, QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
        palette.setColor(group, QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x91, 0x91, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x91, 0x91, 0x90));
    return palette;
}

} // namespace listra::test
