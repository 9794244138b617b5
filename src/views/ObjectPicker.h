#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class DictionaryWidget;

// A dialog that lets the user choose one object of the dictionary: the
// browser in its pick mode, searched as the user types. One call:
//
//     if (auto od = ObjectPicker::choose(this, currentOd))
//         addObject(*od);
//
// Nothing is written to the drive; the shown object is polled while the
// dialog is open, so that its live value can be seen before choosing.
class ObjectPicker : public QDialog
{
    Q_OBJECT
public:
    enum Option { AnyObject = 0, NoStrings = 1 };

    // Runs the dialog; the chosen object, or nothing when the user cancelled.
    // With NoStrings a "Visible String" object is refused ("Can't add a
    // String!"), as for channels of the oscilloscope.
    static std::optional<quint32> choose(QWidget *parent, quint32 preselected = 0, Option option = AnyObject);

    explicit ObjectPicker(QWidget *parent = nullptr, quint32 preselected = 0, Option option = AnyObject);
    DictionaryWidget *browser() const { return m_browser; }
    quint32 chosen() const { return m_chosen; }

private:
    void take(quint32 od);

    DictionaryWidget *m_browser = nullptr;
    Option m_option;
    quint32 m_chosen = 0;
};
