#include "UnitComboBox.h"

#include <QAbstractItemView>

UnitComboBox::UnitComboBox(QWidget *parent) : QComboBox(parent) {}

void UnitComboBox::showPopup()
{
    // Set first: the popup takes the focus while it opens.
    m_popupOpen = true;
    QComboBox::showPopup();
    view()->setStyleSheet(QStringLiteral("QListView {background-color: lightyellow;}"
                                         "QListView::item:selected {background-color: darkviolet;color: white;}"));
}

void UnitComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_popupOpen = false;
    emit sig_hidPopup();
}

void UnitComboBox::focusInEvent(QFocusEvent *event)
{
    emit getFocus();
    QComboBox::focusInEvent(event);
}

void UnitComboBox::focusOutEvent(QFocusEvent *event)
{
    if (!m_popupOpen)
        emit lostFocus();
    QComboBox::focusOutEvent(event);
}
