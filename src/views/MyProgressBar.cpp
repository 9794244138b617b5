/*
 * Paints the progress bar by hand in three bands: green for value minus failed, red for failed,
 * gray for the rest, with the value and a percent sign centred on top.
 */
#include "MyProgressBar.h"

#include <QPainter>

MyProgressBar::MyProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setMaximum(100);
    setValue(0);
}

void MyProgressBar::setValueAndFailed(int value, int failed)
{
    m_value = value;
    m_failed = failed;
    setValue(value);
    // repaint draws at once instead of waiting for the event loop.
    repaint();
}

void MyProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    const int maximum = qMax(1, this->maximum());
    // Example: maximum 100, value 60, failed 10, width 200 gives good 50 and bad 10, so green 100
    // px, red 20 px and gray 80 px. bad is capped, so the bands never pass the width.
    const int good = qBound(0, m_value - m_failed, maximum);
    const int bad = qBound(0, m_failed, maximum - good);
    const int greenWidth = static_cast<int>(qint64(w) * good / maximum);
    const int redWidth = static_cast<int>(qint64(w) * bad / maximum);
    painter.setBrush(Qt::green);
    painter.drawRect(0, 0, greenWidth, h);
    painter.setBrush(Qt::red);
    painter.drawRect(greenWidth, 0, redWidth, h);
    if (m_value != maximum) {
        painter.setBrush(Qt::gray);
        painter.drawRect(greenWidth + redWidth, 0, w - greenWidth - redWidth, h);
    }
    painter.setPen(Qt::black);
    const QString text = QString::number(m_value) + QLatin1Char('%');
    const QFontMetrics metrics(font());
    painter.drawText((w - metrics.horizontalAdvance(text)) / 2, (h + metrics.ascent() - metrics.descent()) / 2, text);
}
