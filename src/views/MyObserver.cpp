/*
 * Routes each value reply from MySubject into every line edit bound to that object, in the unit
 * its paired box shows, and marks the edits when a read is refused or the link drops. bindWidgets
 * fills a map from object to widget pairs and a reverse map from box to object. changeUnit uses
 * the reverse map to find the object of the box that changed. Widgets are held through QPointer,
 * so a pair whose widget is gone stays in the map but is skipped.
 */
#include "MyObserver.h"

#include "LinkStateWatch.h"
#include "MyLineEdit.h"

#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

MyObserver::MyObserver(QObject *parent) : QObject(parent)
{
    // A reply with ok false carries the drive's abort text instead of a value.
    connect(MySubject::getInstance(), &MySubject::updateData, this,
            [this](uint od, const QString &text, bool ok) {
                if (ok)
                    updateLineEdit(od, text);
                else
                    markReadRefused(od, text);
            });
    connect(LinkStateWatch::instance(), &LinkStateWatch::sigLinkDown, this, &MyObserver::markStale);
}

void MyObserver::markReadRefused(uint od, const QString &abortText)
{
    // The field keeps its text, shown as not the drive's value.
    if (Global::getInstance()->commState == 3)
        return;
    // Equal keys sit next to each other in a QMultiMap, so walking from constFind until the key
    // differs visits every pair bound to od.
    for (auto it = m_odWidgetMap.constFind(od); it != m_odWidgetMap.constEnd() && it.key() == od; ++it) {
        if (it->first)
            showValueState(it->first, ValueState::ReadRefused, tr("The drive refused to read this object: %1").arg(abortText));
    }
}

void MyObserver::markStale()
{
    for (const Pair &pair : qAsConst(m_odWidgetMap)) {
        if (pair.first) // an empty field too: its next text is no live value either until the drive gives one
            showValueState(pair.first, ValueState::Stale, tr("Not a live value: the link to the drive is closed."));
    }
}

void MyObserver::bindWidgets(uint od, QLineEdit *lineEdit, QComboBox *comboBox)
{
    if (!lineEdit || !comboBox)
        return;
    // Binding the same od twice adds a second pair, and both are updated.
    m_odWidgetMap.insert(od, Pair(lineEdit, comboBox));
    m_comboODMap.insert(comboBox, od);
    Global *g = Global::getInstance();
    {
        // The box's signals are held while it is filled, so no connected slot sees the items
        // arrive or the default unit chosen.
        const QSignalBlocker blocker(comboBox);
        comboBox->addItems(g->getUnitList(od));
        comboBox->setCurrentText(g->getDefaultUnit(od));
    }
    connect(comboBox, &QComboBox::currentTextChanged, this, &MyObserver::changeUnit, Qt::UniqueConnection);
    // Only the reverse entry is removed; the pair in m_odWidgetMap stays, with its box pointer
    // null.
    connect(comboBox, &QObject::destroyed, this, [this, comboBox] { m_comboODMap.remove(comboBox); });
}

void MyObserver::updateLineEdit(uint od, QString strData)
{
    Global *g = Global::getInstance();
    if (g->commState == 3)
        return; // the scope upload owns the link; bound fields keep their text
    for (auto it = m_odWidgetMap.constFind(od); it != m_odWidgetMap.constEnd() && it.key() == od; ++it) {
        if (it->first && it->second) {
            showValueState(it->first, ValueState::Live);
            const QString shown = g->getDisplayValue(od, it->second->currentText(), strData);
            if (it->first->text() != shown) // an unchanged text is not laid out and drawn again
                it->first->setText(shown);
        }
    }
}

void MyObserver::changeUnit()
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    // A box missing from the reverse map gives od 0, and no pair of od 0 holds that box, so
    // nothing is rewritten.
    const uint od = m_comboODMap.value(combo, 0);
    Global *g = Global::getInstance();
    for (auto it = m_odWidgetMap.constFind(od); it != m_odWidgetMap.constEnd() && it.key() == od; ++it) {
        if (it->second == combo && it->first)
            it->first->setText(g->getDisplayValue(od, combo->currentText(), g->getCurrentValue(od)));
    }
}
