/*
 * Static helpers for the pages: they count the lines and INI keys of a file, and pass INI reads
 * and writes to the global functions of the same names. They also search a list for a contiguous
 * run of object numbers. addReadODs uses that search to add a page's objects to Global's polling
 * lists once, and removeReadODs uses it to take them out again.
 */
#include "MyWidget.h"

#include "settings/IniSettings.h"
#include "dictionary/Global.h"

#include <QFile>
#include <QSettings>

MyWidget::MyWidget(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
}

void MyWidget::changeLanguage() {}

int MyWidget::lineCount(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The number of line feeds plus one, so an empty file gives 1 and a file that cannot be opened
    // gives 0.
    return static_cast<int>(file.readAll().count('\n')) + 1;
}

int MyWidget::iniKeyCount(const QString &filePath, const QString &group)
{
    QSettings settings(filePath, QSettings::IniFormat);
    settings.beginGroup(group);
    return settings.childKeys().size();
}

QString MyWidget::readIniValue(const QString &filePath, const QString &key)
{
    return ::readIniValue(filePath, key);
}

void MyWidget::writeIniValue(const QString &filePath, const QString &key, const QString &value)
{
    ::writeIniValue(filePath, key, value);
}

int MyWidget::indexOfSubList(const QList<quint32> &list, const QList<quint32> &subList)
{
    const int n = subList.size();
    // Example: list [1,2,3,2,3] and subList [2,3] give 1. An empty subList matches at 0, so
    // addReadODs never appends an empty list, and removeSubList returns true without removing
    // anything.
    for (int i = 0; i + n <= list.size(); ++i) {
        bool same = true;
        for (int j = 0; j < n && same; ++j)
            same = list.at(i + j) == subList.at(j);
        if (same)
            return i;
    }
    return -1;
}

bool MyWidget::removeSubList(QList<quint32> &list, const QList<quint32> &subList)
{
    const int at = indexOfSubList(list, subList);
    if (at < 0)
        return false;
    list.erase(list.begin() + at, list.begin() + at + subList.size());
    return true;
}

void MyWidget::addReadODs(const QList<quint32> &ods, bool secondList)
{
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    QList<quint32> &list = secondList ? g->m_readODList2 : g->m_readODList;
    if (indexOfSubList(list, ods) < 0)
        list.append(ods);
}

void MyWidget::removeReadODs(const QList<quint32> &ods, bool secondList)
{
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    removeSubList(secondList ? g->m_readODList2 : g->m_readODList, ods);
}
