#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The one publisher of drive values: receives each decoded reply of a drive
// protocol on the GUI thread, turns it into value text with the object
// dictionary and emits updateData, to which every window showing drive
// values connects.
class MySubject : public QObject
{
    Q_OBJECT
public:
    // Created on first call (on the GUI thread); connects the serial protocol.
    static MySubject *getInstance();

signals:
    // One value text, or for a refused request the abort-code text with
    // isReadSuccess false.
    void updateData(uint od, QString strData, bool isReadSuccess);

private slots:
    // ok travels with the reply it describes, so a later reply cannot change
    // how this one is shown.
    void updateUI(uint od, uint data, QByteArray ba, bool ok);

private:
    MySubject() = default;
};
