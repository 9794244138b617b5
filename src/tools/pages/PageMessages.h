#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>
#include <QWidget>

// A message of a tool page: shown without blocking the page (a transfer
// keeps running behind it) and kept as the page's "lastMessage" property,
// which the page's tests read.
inline void showPageMessage(QWidget *page, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    page->setProperty("lastMessage", text);
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, page);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
