#pragma once

#include <QLineEdit>

// How far the value a cell shows can be trusted.
enum class ValueState {
    Live,         // the drive's value, as last read
    ReadRefused,  // the drive refused the last read: the text is not its value
    WriteRefused, // the text the user gave was refused and nothing was sent
    Stale,        // the link is closed or lost: the text is the last value seen
};

// Value cell of the parameter tables and of the main window's live values:
// right-aligned, showing value texts exactly as given (the display unit
// decides their precision). Returns leaves the cell; the owner decides what
// a Return writes.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget *parent = nullptr);

    // How the last focus arrived (a click, the keyboard, ...).
    Qt::FocusReason lastFocusReason() const { return m_lastFocusReason; }

    // The cell's look (background, border, focus colours). The value state's
    // text colour is added to it while the user is not typing in the cell,
    // so that no later change of look hides a refused or stale value.
    void setCellStyleSheet(const QString &style);
    void setValueState(ValueState state, const QString &why);
    ValueState valueState() const { return m_state; }

signals:
    void getFocus();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyStyle();

    Qt::FocusReason m_lastFocusReason = Qt::OtherFocusReason;
    QString m_cellStyle;
    ValueState m_state = ValueState::Live;
};

// Shows a value's state on any line edit: black when live, red with the
// reason as tool tip when refused, grey and italic when stale (a MyLineEdit
// through its style sheet, any other line edit through its palette).
void showValueState(QLineEdit *edit, ValueState state, const QString &why = QString());
ValueState valueStateOf(const QLineEdit *edit);
