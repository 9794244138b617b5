/*
 * Runs a modal dictionary browser in pick mode and returns the object the user chose. The dialog
 * has only a Cancel button. It is accepted only from take, when the browser reports a chosen
 * object that the option allows.
 */
#include "ObjectPicker.h"

#include "DictionaryWidget.h"
#include "dictionary/Global.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<quint32> ObjectPicker::choose(QWidget *parent, quint32 preselected, Option option)
{
    ObjectPicker picker(parent, preselected, option);
    // Cancel or closing the window gives no value.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.chosen();
}

ObjectPicker::ObjectPicker(QWidget *parent, quint32 preselected, Option option)
    : QDialog(parent), m_option(option)
{
    setObjectName(QStringLiteral("ObjectPicker"));
    setWindowTitle(tr("Choose an Object"));
    m_browser = new DictionaryWidget(DictionaryWidget::Mode::Pick, this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browser, &DictionaryWidget::objectChosen, this, &ObjectPicker::take);
    // 0 means nothing is preselected.
    if (preselected)
        m_browser->showObject(preselected);
    m_browser->searchField()->setFocus();
    resize(860, 560);
}

void ObjectPicker::take(quint32 od)
{
    // A refused string keeps the dialog open with the message shown, so the user can choose again.
    if (m_option == NoStrings && Global::getInstance()->isVisibleString(od)) {
        m_browser->messageLabel()->setText(tr("Can't add a String!"));
        return;
    }
    m_chosen = od;
    accept();
}
