#pragma once

#include <QComboBox>
#include <QStringList>

// A combo box whose read-only edit field shows the choice centred.
class MyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MyComboBox(QWidget *parent = nullptr);
    void setItems(const QStringList &texts);
};
