#include "MyLineEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QTimer>

MyLineEdit::MyLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &MyLineEdit::dealTextChange);
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void MyLineEdit::dealTextChange(QString str)
{
    if (hasFocus() && !isReadOnly())
        return; // the user is typing
    const QString shown = str.contains(QLatin1Char('.')) ? QString::asprintf("%.2f", str.toDouble()) : str;
    if (shown != text()) {
        const QSignalBlocker blocker(this);
        setText(shown);
    }
}

void MyLineEdit::focusInEvent(QFocusEvent *event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    emit getFocus();
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    QLineEdit::focusInEvent(event);
}

void MyLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
}

void MyLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The owning page shows its menu, with this edit as the sender.
    emit customContextMenuRequested(event->pos());
    event->accept();
}
