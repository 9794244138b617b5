#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password that enters developer mode. Leaving developer mode
// needs none; the main window emits sigSwichMode(false) itself.
class SwitchModePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    static SwitchModePasswordDialog *getInstance();
    QLineEdit *passwordEdit() const { return m_password; }

signals:
    void sigSwichMode(bool isDevMode);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonEncrypt_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit SwitchModePasswordDialog(QWidget *parent = nullptr);
    void retranslate();
    void shake();

    QLabel *m_label = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_eye = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    static bool s_textHidden;
};
