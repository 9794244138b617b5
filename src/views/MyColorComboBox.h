#pragma once

#include <QColor>
#include <QComboBox>

class MyColorLineEdit;

// Colour chooser of an oscilloscope channel; the chosen colour is kept in
// the settings file under "/scope/ch<channel>_color".
class MyColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MyColorComboBox(QWidget *parent = nullptr);
    void setColorAndChannel(const QColor &color, int channel);
    QColor color() const { return m_color; }
    int channel() const { return m_channel; }
    MyColorLineEdit *colorEdit() const { return m_edit; }

signals:
    void sig_ColorChanged(QColor color, int num);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void onClickColorWidget(QColor color);

private:
    void storeColor();

    MyColorLineEdit *m_edit = nullptr;
    QColor m_color{255, 0, 0, 255};
    int m_channel = 0;
};
