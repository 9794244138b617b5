#pragma once

#include "DigitalIo.h"
#include "PolledObjects.h"
#include "views/MyWidget.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Chooses the functions of one terminal from the function table: one row
// per function with its value, ticked when the terminal has it. OK writes
// their combination; a combination the drive cannot take is refused
// ("Can't configure like this!") and nothing is written.
class FunctionSelectDialog : public QDialog
{
    Q_OBJECT
public:
    FunctionSelectDialog(const QList<DigitalIo::Function> &table, quint32 functionOd, const QStringList &ticked,
                         QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    void setTicked(int row, bool ticked);
    QLabel *messageLabel() const { return m_message; }

public slots:
    void on_pushButtonOK_clicked();

private:
    QList<DigitalIo::Function> m_functions;
    quint32 m_od;
    QTableWidget *m_table = nullptr;
    QLabel *m_message = nullptr;
};

// The "Digital In" and "Digital Out" pages: one line per terminal with its
// function(s), simulation and polarity switches, and its real state (inputs
// also their internal state after polarity). Functions, polarity and
// simulation are written to the drive and shown as read back.
class DigitalIoWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit DigitalIoWidget(DigitalIo::Kind kind, QWidget *parent = nullptr);
    ~DigitalIoWidget() override;

    DigitalIo::Kind kind() const { return m_kind; }
    int terminalCount() const { return m_objects.functions.size(); }
    QLineEdit *functionField(int terminal) const;
    QPushButton *simulateButton(int terminal) const;
    QPushButton *polarityButton(int terminal) const;
    // 1 on, 0 off, -1 not read yet.
    int realState(int terminal) const;
    int internalState(int terminal) const;
    QLabel *messageLabel() const { return m_message; }
    // Opens the function dialog of a terminal (the ">>" button).
    void chooseFunctions(int terminal);

public slots:
    void changeLanguage() override;
    void dealReceiveData(uint od, QString strData, bool isReadSuccess);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *child(const QString &pattern, int terminal) const;
    void showFunctions(quint32 od, quint32 value);
    void showBits(quint32 od, quint32 value);
    void toggleBit(quint32 od, int terminal);
    bool checkConnected();
    void retranslate();

    DigitalIo::Kind m_kind;
    DigitalIo::Objects m_objects;
    DigitalIo::FunctionTables m_tables;
    QHash<quint32, quint32> m_values; // last value read per object
    QList<QLabel *> m_headers;
    QPushButton *m_clearAll = nullptr;
    QLabel *m_message = nullptr;
    PolledObjects m_polled;
};
