#include "MyObserver.h"

#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

MyObserver::MyObserver(QObject *parent) : QObject(parent)
{
    connect(MySubject::getInstance(), &MySubject::updateData, this,
            [this](uint od, const QString &text, bool ok) {
                // A refused request is shown by the pages that ask; the
                // bound fields keep the last value.
                if (ok)
                    updateLineEdit(od, text);
            });
}

void MyObserver::bindWidgets(uint od, QLineEdit *lineEdit, QComboBox *comboBox)
{
    if (!lineEdit || !comboBox)
        return;
    m_odWidgetMap.insert(od, Pair(lineEdit, comboBox));
    m_comboODMap.insert(comboBox, od);
    Global *g = Global::getInstance();
    {
        const QSignalBlocker blocker(comboBox);
        comboBox->addItems(g->getUnitList(od));
        comboBox->setCurrentText(g->getDefaultUnit(od));
    }
    connect(comboBox, &QComboBox::currentTextChanged, this, &MyObserver::changeUnit, Qt::UniqueConnection);
    connect(comboBox, &QObject::destroyed, this, [this, comboBox] { m_comboODMap.remove(comboBox); });
}

void MyObserver::updateLineEdit(uint od, QString strData)
{
    Global *g = Global::getInstance();
    if (g->commState == 3)
        return; // the scope upload owns the link; bound fields keep their text
    for (auto it = m_odWidgetMap.constFind(od); it != m_odWidgetMap.constEnd() && it.key() == od; ++it) {
        if (it->first && it->second)
            it->first->setText(g->getDisplayValue(od, it->second->currentText(), strData));
    }
}

void MyObserver::changeUnit()
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    const uint od = m_comboODMap.value(combo, 0);
    Global *g = Global::getInstance();
    for (auto it = m_odWidgetMap.constFind(od); it != m_odWidgetMap.constEnd() && it.key() == od; ++it) {
        if (it->second == combo && it->first)
            it->first->setText(g->getDisplayValue(od, combo->currentText(), g->getCurrentValue(od)));
    }
}
