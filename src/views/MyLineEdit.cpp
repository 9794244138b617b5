/*
 * Gives value cells a look driven by their state. setValueState and focus changes run applyStyle,
 * which appends the state's colour to the cell style only while the cell is not being edited. The
 * free functions give other line edits the same states through their palette and a property.
 */
#include "MyLineEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QTimer>

MyLineEdit::MyLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Return drops the focus, which runs focusOutEvent and emits lostFocus.
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void MyLineEdit::focusInEvent(QFocusEvent *event)
{
    // A read-only cell neither takes the editing look, nor emits a signal, nor selects its text.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    m_lastFocusReason = event->reason();
    applyStyle();
    emit getFocus();
    // Queued so that the selection is made after this handler and the base one have finished.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    QLineEdit::focusInEvent(event);
}

void MyLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first, so hasFocus() is already false and applyStyle brings the state
    // colour back.
    QLineEdit::focusOutEvent(event);
    applyStyle();
    emit lostFocus();
}

void MyLineEdit::setCellStyleSheet(const QString &style)
{
    m_cellStyle = style;
    applyStyle();
}

void MyLineEdit::setValueState(ValueState state, const QString &why)
{
    m_state = state;
    if (why != toolTip()) // usually a live value stays live; setting the same tip again is not free
        setToolTip(why);
    applyStyle();
}

void MyLineEdit::applyStyle()
{
    QString stateStyle;
    if (!hasFocus() || isReadOnly()) {
        switch (m_state) {
        case ValueState::Live:
            stateStyle = QStringLiteral("color:black;");
            break;
        case ValueState::ReadRefused:
        case ValueState::WriteRefused:
            stateStyle = QStringLiteral("color:red;");
            break;
        case ValueState::Stale:
            stateStyle = QStringLiteral("color:#707070; font-style:italic;");
            break;
        }
    }
    // For example, the cell style "background:white" with Stale gives
    // "background:white;color:#707070; font-style:italic;".
    QString style = m_cellStyle.trimmed();
    if (!style.isEmpty() && !style.endsWith(QLatin1Char(';')))
        style += QLatin1Char(';');
    style += stateStyle;
    if (styleSheet() != style) // each set restyles the editor
        setStyleSheet(style);
}

void MyLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The owning page shows its menu, with this edit as the sender.
    emit customContextMenuRequested(event->pos());
    // Accepted so the event goes no further and no built-in edit menu appears.
    event->accept();
}

void showValueState(QLineEdit *edit, ValueState state, const QString &why)
{
    if (!edit)
        return;
    if (auto *cell = qobject_cast<MyLineEdit *>(edit)) {
        cell->setValueState(state, why);
        return;
    }
    const QVariant shown = edit->property("valueState");
    // The valueState property remembers what was applied, so repeating the same state and tool tip
    // changes nothing.
    if (shown.isValid() && shown.toInt() == static_cast<int>(state) && edit->toolTip() == why)
        return;
    QPalette palette = edit->palette();
    QFont font = edit->font();
    switch (state) {
    case ValueState::Live:
        palette.setColor(QPalette::Text, Qt::black);
        break;
    case ValueState::ReadRefused:
    case ValueState::WriteRefused:
        palette.setColor(QPalette::Text, Qt::red);
        break;
    case ValueState::Stale:
        palette.setColor(QPalette::Text, QColor(0x70, 0x70, 0x70));
        break;
    }
    font.setItalic(state == ValueState::Stale);
    edit->setPalette(palette);
    edit->setFont(font);
    edit->setToolTip(why);
    edit->setProperty("valueState", static_cast<int>(state));
}

ValueState valueStateOf(const QLineEdit *edit)
{
    if (auto *cell = qobject_cast<const MyLineEdit *>(edit))
        return cell->valueState();
    const QVariant v = edit ? edit->property("valueState") : QVariant();
    // A null edit, or one never given a state, counts as Live.
    return v.isValid() ? static_cast<ValueState>(v.toInt()) : ValueState::Live;
}
