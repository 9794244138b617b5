#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The widgets of the communication dialog, by their object names.
struct CommDialogForm
{
    QRadioButton *radioButtonRS232, *radioButtonRS485, *radioButtonCAN;
    QTabWidget *tabWidget;
    QWidget *tab232, *tab485, *tabCAN;
    QLabel *label_15, *label_16, *label_8;
    QComboBox *comboBoxRS232Ports, *comboBoxRS232Baud;
    QLineEdit *lineEditRS232DriverID;
    QPushButton *pushButtonOpenRS232, *pushButtonRefreshRS232;
    QLabel *label_21, *label_22, *labelRS485Protocol, *label_9;
    QComboBox *comboBoxRS485Ports, *comboBoxRS485Baud, *comboBoxRS485Protocol;
    QLineEdit *lineEditRS485DriverID;
    QPushButton *pushButtonOpenRS485, *pushButtonRefreshRS485;
    QLabel *label_25, *label_26, *label_28, *label_27, *label_18;
    QComboBox *comboBoxCANTypes, *comboBoxCANPorts, *comboBoxCANBauds;
    QLineEdit *lineEditCANDriverID;
    QPushButton *pushButtonRefreshCAN, *pushButtonOpenCAN;
};

// Where the user chooses the link to the drive (RS232, RS485, or CAN through
// a PEAK adapter, a USB-CAN adapter or a SocketCAN interface) and opens or
// closes it. Only one link is open at a time: opening one closes the open
// one first. The choices are kept in ./sys/sys.ini, one key per access.
class CommDialog : public QDialog
{
    Q_OBJECT
public:
    static CommDialog *getInstance();

    const CommDialogForm &form() const { return ui; }
    bool scopeFileOpen() const { return isScopeFileOpen; }

    // Where the serial port names come from (the system's ports by default).
    static void setSerialPortLister(std::function<QStringList()> lister);

signals:
    void commSignal();
    // A serial link opened while a firmware download waits for the
    // bootloader (connection type 0, commState 4): the download page starts
    // the bootloader dialogue on it.
    void sigBootLoaderLinkOpened();

public slots:
    void on_radioButtonRS232_clicked(bool checked);
    void on_radioButtonCAN_clicked(bool checked);
    void on_radioButtonRS485_clicked(bool checked);
    void on_tabWidget_currentChanged(int index);
    void on_pushButtonOpenRS232_clicked();
    void on_pushButtonOpenRS485_clicked();
    void on_comboBoxCANTypes_currentTextChanged(const QString &arg1);
    void on_pushButtonOpenCAN_clicked();
    void updateSerialPort();
    void updateCANPort();
    void dealConnect();
    void dealScopeFileOpen(bool isOpen);
    void dealDisconnect();
    void changeLanguage();
    void peakCanOpenBtn_clicked();
    void chuangxinCanOpenBtn_clicked();
    void socketCanOpenBtn_clicked();
    void dealDriverIDChanged(const QString &driverID);
    void switchMode(bool isDevMode);

    // Escape or the dialog's own close: inside a sub-window, the sub-window closes.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    CommDialog();
    void buildForm();
    void retranslateUi();
    void initFromSettings();
    bool isLinkOpen(int type) const;
    QPushButton *openButtonOf(int type) const;
    void setSerialWidgetsEnabled(int type, bool enabled);
    void setCanWidgetsEnabled(bool enabled);
    bool scopeFileBlocks();
    void serialOpenClicked(int type);
    void canOpenClicked(int type);
    void closeLink(int type);
    void closeCurrentConnection();
    void fillSerialTab(const QStringList &ports, QComboBox *portBox, QComboBox *baudBox, QLineEdit *idEdit,
                       const QString &group, bool baudFirst);
    int canTypeShown() const;
    void showTips(const QString &text);
    void showDriverIdRefused(const QString &text, int type);

    CommDialogForm ui{};
    bool isScopeFileOpen = false;
};
