/*
 * Shows one tab per PDO, each a SpecialistTable named after it, with a label below listing the
 * mapping entries of the shown tab. Replies from MySubject for subindices 1 to 8 of this
 * direction's mapping objects are cached in m_entries. The label is rebuilt from that cache when
 * the tab changes, when the language changes, or when a cached entry of the shown PDO changes.
 */
#include "PdoWidget.h"

#include "dictionary/MySubject.h"
#include "views/SpecialistTable.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PdoWidget::PdoWidget(PdoMapping::Direction direction, QWidget *parent) : QWidget(parent), m_direction(direction)
{
    const bool receive = direction == PdoMapping::Direction::Receive;
    setObjectName(receive ? QStringLiteral("RPDOWidget") : QStringLiteral("TPDOWidget"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    for (int n = 1; n <= 8; ++n) {
        const QString name = (receive ? QStringLiteral("RPDO%1") : QStringLiteral("TPDO%1")).arg(n);
        // The table is created without a parent; addTab gives the tab widget ownership.
        auto *table = new SpecialistTable(name);
        table->setWindowTitle(name);
        m_tabs->addTab(table, name);
        connect(this, &PdoWidget::sig_languageChanged, table, &SpecialistTable::changeLanguage);
    }
    m_mapping = new QLabel(this);
    m_mapping->setObjectName(QStringLiteral("labelMapping"));
    m_mapping->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_mapping->setMinimumHeight(60);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_mapping);
    setMinimumSize(500, 330);
    resize(560, 560);
    connect(m_tabs, &QTabWidget::currentChanged, this, &PdoWidget::showMapping);
    connect(MySubject::getInstance(), &MySubject::updateData, this, &PdoWidget::dealReceiveData);
    showMapping();
}

PdoWidget::~PdoWidget()
{
    // Runs before the base destructor deletes the tabs and the label, so no reply reaches
    // dealReceiveData while they are taken down.
    disconnect(MySubject::getInstance(), nullptr, this, nullptr);
}

SpecialistTable *PdoWidget::table(int pdo) const
{
    return qobject_cast<SpecialistTable *>(m_tabs->widget(pdo - 1));
}

void PdoWidget::changeLanguage()
{
    emit sig_languageChanged();
    showMapping();
}

void PdoWidget::dealReceiveData(uint od, const QString &strData, bool isReadSuccess)
{
    if (!isReadSuccess)
        return;
    const quint32 first = PdoMapping::mappingObject(m_direction, 1);
    // For receive this is 0x160000 to 0x1607FF, of which only subindices 1 to 8 pass.
    const quint32 last = PdoMapping::mappingObject(m_direction, 8) | 0xFF;
    const quint32 sub = od & 0xFF;
    if (od < first || od > last || sub < 1 || sub > 8)
        return;
    bool ok = false;
    const quint32 value = strData.toUInt(&ok);
    // The default value + 1 differs from value even at 0xFFFFFFFF, where it wraps to 0, so an
    // entry not yet cached always counts as changed.
    if (!ok || m_entries.value(od, value + 1) == value)
        return;
    m_entries.insert(od, value);
    // Clearing the subindex gives the mapping object of the entry's PDO.
    if ((od & ~0xFFu) == PdoMapping::mappingObject(m_direction, m_tabs->currentIndex() + 1))
        showMapping();
}

void PdoWidget::showMapping()
{
    const quint32 base = PdoMapping::mappingObject(m_direction, m_tabs->currentIndex() + 1);
    QStringList lines;
    for (quint32 sub = 1; sub <= 8; ++sub) {
        const auto it = m_entries.constFind(base | sub);
        if (it == m_entries.constEnd())
            continue;
        const QString text = PdoMapping::describe(it.value());
        lines << QStringLiteral("%1: %2").arg(sub).arg(text.isEmpty() ? tr("(empty)") : text);
    }
    m_mapping->setText(lines.isEmpty() ? tr("Mapping: not read yet") : tr("Mapping:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}
