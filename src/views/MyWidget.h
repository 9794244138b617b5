#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// Base of the pages: the language-change hook and shared helpers for INI
// files and for the object lists a page registers for polling.
class MyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyWidget(QWidget *parent = nullptr);

    static int lineCount(const QString &filePath);
    static int iniKeyCount(const QString &filePath, const QString &group);
    static QString readIniValue(const QString &filePath, const QString &key);
    static void writeIniValue(const QString &filePath, const QString &key, const QString &value);
    static int indexOfSubList(const QList<quint32> &list, const QList<quint32> &subList);
    static bool removeSubList(QList<quint32> &list, const QList<quint32> &subList);

    // A page's objects in Global's main (secondList false) or second polling
    // list: appended unless already there as a contiguous run, and removed
    // again. Both take Global's lock, so they may run on any thread.
    static void addReadODs(const QList<quint32> &ods, bool secondList = false);
    static void removeReadODs(const QList<quint32> &ods, bool secondList = false);

signals:
    void sigLanguageChanged();

public slots:
    virtual void changeLanguage();
};
