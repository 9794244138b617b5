#pragma once

#include <QProgressBar>

// Progress of a transfer with its failures: green for done, red for failed,
// gray for what is left.
class MyProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit MyProgressBar(QWidget *parent = nullptr);
    void setValueAndFailed(int value, int failed);
    int failedCount() const { return m_failed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
    int m_failed = 0;
};
