/*
 * A page of four confirm-first buttons. Each click goes through run(), which checks the link, asks
 * the matching question and writes the command's object through Global. A restart also pauses the
 * link watch for a grace period.
 */
#include "InitSaveRebootWidget.h"

#include "dictionary/Global.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using DriveCommands::Command;

InitSaveRebootWidget::InitSaveRebootWidget(QWidget *parent) : MyWidget(parent)
{
    setObjectName(QStringLiteral("InitSaveRebootWidget"));
    // The object names are in the same order as the buttons, which are created, laid out and
    // connected by index.
    const char *names[4] = {"pushButtonSaveControl", "pushButtonSaveMotor", "pushButtonInitControl", "pushButtonReboot"};
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(this);
        m_buttons[i]->setObjectName(QLatin1String(names[i]));
        m_buttons[i]->setMinimumHeight(36);
        layout->addWidget(m_buttons[i]);
    }
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addStretch(1);
    connect(m_buttons[0], &QPushButton::clicked, this, &InitSaveRebootWidget::on_pushButtonSaveControl_clicked);
    connect(m_buttons[1], &QPushButton::clicked, this, &InitSaveRebootWidget::on_pushButtonSaveMotor_clicked);
    connect(m_buttons[2], &QPushButton::clicked, this, &InitSaveRebootWidget::on_pushButtonInitControl_clicked);
    connect(m_buttons[3], &QPushButton::clicked, this, &InitSaveRebootWidget::on_pushButtonReboot_clicked);
    // Sets the texts once the buttons exist; later language switches call it again.
    changeLanguage();
    resize(300, 220);
}

QPushButton *InitSaveRebootWidget::button(Command command) const
{
    // Indexes the buttons by the command's integer value, so button(c) returns the button that
    // runs c only while the button order matches the values of Command's enumerators.
    return m_buttons[static_cast<int>(command)];
}

void InitSaveRebootWidget::changeLanguage()
{
    m_buttons[0]->setText(tr("Save Control Parameters"));
    m_buttons[1]->setText(tr("Save Motor Parameters"));
    m_buttons[2]->setText(tr("Init Control Parameters"));
    m_buttons[3]->setText(tr("Reboot"));
}

void InitSaveRebootWidget::on_pushButtonSaveControl_clicked() { run(Command::SaveControl); }
void InitSaveRebootWidget::on_pushButtonSaveMotor_clicked() { run(Command::SaveMotor); }
void InitSaveRebootWidget::on_pushButtonInitControl_clicked() { run(Command::InitControl); }
void InitSaveRebootWidget::on_pushButtonReboot_clicked() { run(Command::Reboot); }

QString InitSaveRebootWidget::question(Command command) const
{
    switch (command) {
    case Command::SaveControl:
        return tr("Store the drive's control parameters in its memory, replacing the stored ones?");
    case Command::SaveMotor:
        return tr("Store the drive's motor parameters in its memory, replacing the stored ones?");
    case Command::InitControl:
        return tr("Reset the drive's control parameters to their factory values? The present tuning is lost "
                  "unless it has been saved to a file.");
    case Command::Reboot:
        return tr("Restart the drive? The axis stops, and values not stored are lost.");
    }
    // Reached only for a value outside the four enumerators; the question box then shows no text.
    return QString();
}

void InitSaveRebootWidget::run(Command command)
{
    Global *g = Global::getInstance();
    // Any state other than 1 stops here, before a question is asked and before anything is
    // written.
    if (g->connectState != 1) {
        QMessageBox::warning(this, tr("Warning"), tr("Please connect driver first!"));
        return;
    }
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Confirm"), question(command), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        m_message->setText(tr("Nothing was sent."));
        return;
    }
    const DriveCommands::Write write = DriveCommands::writeOf(command);
    if (command == Command::Reboot) {
        // The drive is silent while it restarts: the link watch rests until
        // it is back, then resends the request that went unanswered.
        g->stopConnectCheck();
        // The watch restarts after kRebootGraceMs only if the link is still marked connected, so a
        // link closed in the meantime stays unwatched. Because g is the context, the call is
        // dropped if g is gone.
        QTimer::singleShot(DriveCommands::kRebootGraceMs, g, [g] {
            if (g->connectState == 1)
                g->startConnectCheck();
        });
    }
    // The watch was stopped before this write goes out. When insertWriteOD returns false, the
    // label keeps its previous text.
    if (g->insertWriteOD(write.od, write.text, write.unit))
        m_message->setText(command == Command::Reboot ? tr("Restart sent; the drive answers again in a few seconds.")
                                                      : tr("Sent."));
}
