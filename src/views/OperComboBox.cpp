/*
 * A combo box for operation modes. Its items are "number:name" texts, typed text is checked by a
 * pattern and completed from the items, and Up, Down and wheel events are ignored so that they go
 * to the parent.
 */
#include "OperComboBox.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

OperComboBox::OperComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // A typed mode is written as typed, never added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setFont(QFont(QStringLiteral("Microsoft Yahei")));
    addItems({QStringLiteral("-4:Pulse train Control"), QStringLiteral("-3:Speed Control"),
              QStringLiteral("1:Position Control"), QStringLiteral("3:Speed Control"),
              QStringLiteral("4:Torque Control"), QStringLiteral("6:Homing mode"),
              QStringLiteral("7:Interpolation mode"), QStringLiteral("8:CSP"), QStringLiteral("9:CSV"),
              QStringLiteral("10:CST")});
    // Accepts an optional minus, digits, an optional colon, then letters, digits, underscores and
    // spaces, as in "-4:Pulse train Control" or just "8".
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[-]?[0-9]*[:]?[\\w\\s]*$")), this));
    completer()->setCompletionMode(QCompleter::PopupCompletion);
}

QString OperComboBox::modeNumber(const QString &itemText)
{
    // Returns the text before the first colon: "10:CST" gives "10". A text without a colon is
    // returned whole, trimmed.
    return itemText.section(QLatin1Char(':'), 0, 0).trimmed();
}

void OperComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void OperComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
