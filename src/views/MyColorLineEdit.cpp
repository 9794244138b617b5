/*
 * A read-only, borderless edit that holds a 13-pixel swatch label; a press reports the current
 * colour through colorWidgetClicked.
 */
#include "MyColorLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>

MyColorLineEdit::MyColorLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setStyleSheet(QStringLiteral("QLineEdit{border: none;}QLineEdit:hover{background-color:rgb(0,125,255);}"));
    m_swatch = new QLabel(this);
    m_swatch->setFixedSize(13, 13);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 0, 0, 1);
    layout->addWidget(m_swatch);
    // Paints the default red before any call to setColor.
    setColor(m_color);
}

void MyColorLineEdit::setColor(const QColor &color)
{
    m_color = color;
    // Only red, green and blue reach the swatch; the alpha is ignored.
    m_swatch->setStyleSheet(QStringLiteral("border:1px solid black;background-color:rgb(%1,%2,%3);")
                                .arg(color.red())
                                .arg(color.green())
                                .arg(color.blue()));
}

void MyColorLineEdit::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base handler runs, so a dialog opened by a listener comes first.
    emit colorWidgetClicked(m_color);
    QLineEdit::mousePressEvent(event);
}
