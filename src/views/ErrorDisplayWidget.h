#pragma once

#include "PolledObjects.h"
#include "views/MyWidget.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The "Error Display" page: the two error state words bit by bit, each with
// its mask box (whether the drive reports that fault) and a lamp (grey
// masked, red active, green clear), and below them the errors seen while the
// tool was connected, with the time each came and went, which "Copy" puts
// on the clipboard for a service report.
class ErrorDisplayWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit ErrorDisplayWidget(QWidget *parent = nullptr);
    ~ErrorDisplayWidget() override;

    // Table of word 0 (0x2601) or 1 (0x2602): row = bit.
    QTableWidget *wordTable(int word) const { return m_tables[word]; }
    QCheckBox *maskBox(int word, int bit) const;
    // The lamp a bit shows: 0 grey, 1 red, 2 green; -1 for a bit without text.
    int lampOf(int word, int bit) const;
    QTableWidget *logTable() const { return m_logTable; }
    QLabel *messageLabel() const { return m_message; }
    QString reportText() const;

public slots:
    void changeLanguage() override;
    void dealReceiveData(uint od, QString strData, bool isReadSuccess);
    void copyReport();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildTable(int word);
    void refreshLamps(int word);
    void refreshHeader(int word);
    void maskClicked(int word, int bit, bool ticked);
    void refreshLog();
    void retranslate();

    QTableWidget *m_tables[2] = {nullptr, nullptr};
    QLabel *m_titles[2] = {nullptr, nullptr};
    quint32 m_word[2] = {0, 0};
    quint32 m_mask[2] = {0, 0};
    bool m_wordKnown[2] = {false, false};
    bool m_maskKnown[2] = {false, false};
    QTableWidget *m_logTable = nullptr;
    QLabel *m_logTitle = nullptr;
    QPushButton *m_copy = nullptr;
    QLabel *m_message = nullptr;
    PolledObjects m_polled;
};
