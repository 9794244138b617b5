#pragma once

#include <QComboBox>

// Editor of the operation-mode row: the modes a drive offers, typed or picked.
// Up, Down and the wheel are left to the table so that moving through the
// rows never changes the mode by accident.
class OperComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit OperComboBox(QWidget *parent = nullptr);
    // The mode number of an item text such as "-4:Pulse train Control".
    static QString modeNumber(const QString &itemText);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
