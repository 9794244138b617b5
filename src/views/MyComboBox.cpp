/*
 * A combo box with a read-only, centred, borderless edit; the items set through setItems are also
 * centred in the list.
 */
#include "MyComboBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

MyComboBox::MyComboBox(QWidget *parent) : QComboBox(parent)
{
    auto *edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setStyleSheet(QStringLiteral("background:none; border:0px"));
    setLineEdit(edit);
}

void MyComboBox::setItems(const QStringList &texts)
{
    // Signals are blocked while the model is replaced, so listeners see no index change from it.
    const QSignalBlocker blocker(this);
    auto *list = new QListWidget(this);
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, list);
        item->setTextAlignment(Qt::AlignCenter);
    }
    setModel(list->model());
    setView(list);
}
