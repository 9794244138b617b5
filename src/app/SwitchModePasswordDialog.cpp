/*
 * A single shared password dialog that unlocks a mode switch. OK compares the entered text with a
 * fixed constant. A match emits sigSwichMode(true) and closes the dialog; a mismatch shakes it and
 * paints a red border, which the event filter replaces with a blue focus border when the field
 * next gains focus. The eye button toggles the echo mode through a static flag, and the texts are
 * set again on every show so they follow the current language.
 */
#include "SwitchModePasswordDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char kPassword[] = "4719305";
}

// Static, so the show-or-hide choice survives closing and reopening the dialog.
bool SwitchModePasswordDialog::s_textHidden = true;

SwitchModePasswordDialog *SwitchModePasswordDialog::getInstance()
{
    static QMutex mutex;
    static SwitchModePasswordDialog *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new SwitchModePasswordDialog;
    return instance;
}

SwitchModePasswordDialog::SwitchModePasswordDialog(QWidget *parent) : QDialog(parent)
{
    resize(328, 100);
    m_label = new QLabel(this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineEditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    m_eye = new QPushButton(QIcon(QStringLiteral(":/Pictures/EyeOff.svg")), QString(), this);
    m_eye->setObjectName(QStringLiteral("pushButtonEncrypt"));
    m_eye->setFlat(true);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("pushButtonOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));

    auto *field = new QHBoxLayout;
    field->addWidget(m_label);
    field->addWidget(m_password, 1);
    field->addWidget(m_eye);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);
    retranslate();
    // Connects the on_<objectName>_clicked slots, so the object names set above must match those
    // slot names; the call comes after every button exists.
    QMetaObject::connectSlotsByName(this);
}

void SwitchModePasswordDialog::retranslate()
{
    setWindowTitle(tr("Password"));
    m_label->setText(tr("Password: "));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
}

void SwitchModePasswordDialog::on_pushButtonOK_clicked()
{
    if (m_password->text() == QLatin1String(kPassword)) {
        emit sigSwichMode(true);
        close();
        return;
    }
    // The wrong text stays in the field, and the dialog stays open for another try.
    shake();
    m_password->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid red; }"));
}

void SwitchModePasswordDialog::shake()
{
    // Parented to the dialog and deleted when stopped. Each 200 ms loop moves the dialog 5 pixels
    // left, then 5 right, then back; two loops take about 400 ms.
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    const QRect start = geometry();
    animation->setDuration(200);
    animation->setLoopCount(2);
    animation->setKeyValueAt(0, start.translated(-5, 0));
    animation->setKeyValueAt(0.5, start.translated(5, 0));
    animation->setKeyValueAt(1, start);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwitchModePasswordDialog::on_pushButtonCancel_clicked()
{
    // Closes without emitting, so the mode is not switched.
    close();
}

void SwitchModePasswordDialog::on_pushButtonEncrypt_clicked()
{
    s_textHidden = !s_textHidden;
    m_password->setEchoMode(s_textHidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(QIcon(s_textHidden ? QStringLiteral(":/Pictures/EyeOff.svg") : QStringLiteral(":/Pictures/EyeOn.svg")));
}

bool SwitchModePasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::FocusIn)
        m_password->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 1px solid blue; }"));
    // The filter only changes the style and leaves handling of the event to QDialog.
    return QDialog::eventFilter(watched, event);
}

void SwitchModePasswordDialog::showEvent(QShowEvent *event)
{
    // The singleton is built once, so its texts are refreshed here to follow any language change
    // made since.
    retranslate();
    QDialog::showEvent(event);
}
