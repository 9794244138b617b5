#include "UnitComboBox.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

UnitComboBox::UnitComboBox(QWidget *parent) : QComboBox(parent)
{
    // The default list delegate draws entries like menu items with the box's
    // own style sheet, whose text is white while the box has the focus; this
    // one follows the list's style sheet below.
    view()->setItemDelegate(new QStyledItemDelegate(view()));
}

void UnitComboBox::showPopup()
{
    // Set first: the popup takes the focus while it opens.
    m_popupOpen = true;
    QComboBox::showPopup();
    // The list sets its text colours itself: the box's white text while it
    // has the focus would vanish on the pale ground.
    view()->setStyleSheet(QStringLiteral("QListView {background-color: lightyellow; color: black;}"
                                         "QListView::item {color: black;}"
                                         "QListView::item:selected {background-color: darkviolet; color: white;}"));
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
