#pragma once

#include <QComboBox>

// Unit chooser of a value cell. Opening its list does not count as leaving it.
class UnitComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit UnitComboBox(QWidget *parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
    bool isPopupOpen() const { return m_popupOpen; }

signals:
    void getFocus();
    void lostFocus();
    void sig_hidPopup();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_popupOpen = false;
};
