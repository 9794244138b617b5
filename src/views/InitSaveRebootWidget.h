#pragma once

#include "DriveCommands.h"
#include "views/MyWidget.h"

class QLabel;
class QPushButton;

// The "Init Save Reboot" page: four buttons that make the drive store its
// control or motor parameters, reset its control parameters to their
// defaults, or restart. Each asks first: a misclick must not reset a
// machine's tuning. Across a restart the link watch waits for the drive to
// come back instead of taking its silence for a lost link.
class InitSaveRebootWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit InitSaveRebootWidget(QWidget *parent = nullptr);

    QPushButton *button(DriveCommands::Command command) const;
    QLabel *messageLabel() const { return m_message; }

public slots:
    void changeLanguage() override;
    void on_pushButtonSaveControl_clicked();
    void on_pushButtonSaveMotor_clicked();
    void on_pushButtonInitControl_clicked();
    void on_pushButtonReboot_clicked();

private:
    void run(DriveCommands::Command command);
    QString question(DriveCommands::Command command) const;

    QPushButton *m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel *m_message = nullptr;
};
