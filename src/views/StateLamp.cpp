/*
 * Paints each state lamp as an antialiased, outlined disc on a transparent square; icon only wraps
 * that pixmap.
 */
#include "StateLamp.h"

#include <QPainter>
#include <QPixmap>

namespace StateLamp {

QPixmap pixmap(Colour colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour == Colour::Red ? QColor(0xE0, 0x20, 0x40)
                        : colour == Colour::Green ? QColor(0x20, 0xC0, 0x40)
                                                  : QColor(0xB0, 0xB0, 0xB0);
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    // The 1.5 inset keeps the one-pixel outline inside the square: at size 16 the circle spans 1.5
    // to 14.5.
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pm;
}

QIcon icon(Colour colour, int size)
{
    return QIcon(pixmap(colour, size));
}

} // namespace StateLamp
