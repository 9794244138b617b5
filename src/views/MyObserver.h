#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>

class QComboBox;
class QLineEdit;

// Keeps pairs of a line edit and a unit box in step with one object: the
// line edit is rewritten when a new value arrives and when the user picks
// another unit (from the object's last value, without asking the drive).
// A refused read marks the line edit red, a closed or lost link grey, until
// the next value arrives. The widgets belong to their windows; a destroyed
// widget is skipped.
class MyObserver : public QObject
{
    Q_OBJECT
public:
    explicit MyObserver(QObject *parent = nullptr);

    void bindWidgets(uint od, QLineEdit *lineEdit, QComboBox *comboBox);

public slots:
    // The link is closed or lost: every bound value is the last one seen.
    // Called on the link watch's signal, and by a window that learns of the
    // link's state first.
    void markStale();

private slots:
    void updateLineEdit(uint od, QString strData);
    void changeUnit();
    void markReadRefused(uint od, const QString &abortText);

private:
    using Pair = QPair<QPointer<QLineEdit>, QPointer<QComboBox>>;
    QMultiMap<uint, Pair> m_odWidgetMap;
    QMap<QComboBox *, uint> m_comboODMap;
};
