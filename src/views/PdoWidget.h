#pragma once

#include "PdoMapping.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QTabWidget;
class SpecialistTable;

// The "RPDOSetting Specialist" and "TPDOSetting Specialist" pages: one
// parameter table per PDO (tables "RPDO1" ... "RPDO8", "TPDO1" ... "TPDO8"),
// so that reading, writing, units and added rows work as in every table.
// Under the tables, the mapping entries of the PDO shown are spelled out:
// which object, how many bits.
class PdoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PdoWidget(PdoMapping::Direction direction, QWidget *parent = nullptr);
    ~PdoWidget() override;

    QTabWidget *tabs() const { return m_tabs; }
    SpecialistTable *table(int pdo) const;
    QLabel *mappingLabel() const { return m_mapping; }

signals:
    void sig_languageChanged();

public slots:
    void changeLanguage();

private:
    void dealReceiveData(uint od, const QString &strData, bool isReadSuccess);
    void showMapping();

    PdoMapping::Direction m_direction;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_mapping = nullptr;
    QHash<quint32, quint32> m_entries; // mapping entry od -> value read
};
