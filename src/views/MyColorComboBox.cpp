/*
 * A click on the combo or on its edit opens a colour dialog. An accepted colour is stored in the
 * settings, shown in the swatch and announced together with the channel.
 */
#include "MyColorComboBox.h"

#include "MyColorLineEdit.h"
#include "settings/IniSettings.h"

#include <QColorDialog>

MyColorComboBox::MyColorComboBox(QWidget *parent) : QComboBox(parent)
{
    m_edit = new MyColorLineEdit(this);
    setLineEdit(m_edit);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_edit, &MyColorLineEdit::colorWidgetClicked, this, &MyColorComboBox::onClickColorWidget);
}

void MyColorComboBox::mousePressEvent(QMouseEvent *)
{
    // The base handler is not called, so the combo's list never pops up.
    onClickColorWidget(m_color);
}

void MyColorComboBox::onClickColorWidget(QColor color)
{
    QColorDialog dialog(color, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_color = dialog.selectedColor();
    storeColor();
    m_edit->setColor(m_color);
    emit sig_ColorChanged(m_color, m_channel);
}

void MyColorComboBox::setColorAndChannel(const QColor &color, int channel)
{
    // Unlike a choice made in the dialog, this stores the colour but emits no sig_ColorChanged.
    m_color = color;
    m_channel = channel;
    m_edit->setColor(color);
    storeColor();
}

void MyColorComboBox::storeColor()
{
    writeIniValue(sysIniPath(), QStringLiteral("/scope/ch%1_color").arg(m_channel), m_color.name());
}
