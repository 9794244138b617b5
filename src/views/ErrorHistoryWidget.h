#pragma once

#include "ErrorHistoryData.h"
#include "PolledObjects.h"
#include "views/MyWidget.h"

class QPushButton;
class QTableWidget;

// The "Error History" page: the drive's record of its last eight faults
// with the operating values at each, newest first. Its 64 objects are
// polled only while the page is visible.
class ErrorHistoryWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit ErrorHistoryWidget(QWidget *parent = nullptr);
    ~ErrorHistoryWidget() override;

    QTableWidget *table() const { return m_table; }
    QString reportText() const;

public slots:
    void changeLanguage() override;
    void dealReceiveData(uint od, QString strData, bool isReadSuccess);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QStringList headers() const;
    void showRows();

    ErrorHistoryData m_data;
    QTableWidget *m_table = nullptr;
    QPushButton *m_copy = nullptr;
    PolledObjects m_polled{PolledObjects::List::Second};
};
