#pragma once

#include <QColor>
#include <QLineEdit>

class QLabel;

// Edit field of a colour chooser: a small swatch of the colour; a click asks
// for another colour.
class MyColorLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MyColorLineEdit(QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QLabel *swatch() const { return m_swatch; }

signals:
    void colorWidgetClicked(QColor color);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_color{255, 0, 0, 255};
    QLabel *m_swatch = nullptr;
};
