/*
 * Checks a recorder set-up and turns it into the ordered list of object writes that put it into
 * the drive. scopeSetupProblem rejects set-ups the recorder cannot take. scopeSetupWrites calls it
 * first and only then maps each active channel to a slot, through scopeSlotFor and
 * scopeMappingText, and adds the timing, trigger and mask values. Names, bit lengths and
 * trigger-level conversion all come from the Global singleton.
 */
#include "ScopeSetup.h"

#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QRegularExpression>

QList<int> ScopeSetup::activeChannels() const
{
    QList<int> out;
    for (int c = 0; c < kScopeChannels; ++c)
        if (channelOd[c] != 0)
            out << c;
    return out;
}

double ScopeSetup::sampleTimeUs() const
{
    bool ok = false;
    // Trimmed, so " 12 " gives 12 * 62.5 = 750 us; text that is not an unsigned number gives 0.
    const uint ticks = sampleTime.trimmed().toUInt(&ok);
    return ok ? ticks * kScopeTickUs : 0.0;
}

QString scopeObjectName(quint32 od)
{
    const QString name = Global::getInstance()->getODName(od);
    // Fallback for an unnamed object: 0x606300 gives "6063:00", with the index padded to four hex
    // digits and the subindex to two.
    return name.isEmpty() ? QStringLiteral("%1:%2").arg(od >> 8, 4, 16, QLatin1Char('0')).arg(od & 0xFF, 2, 16, QLatin1Char('0')).toUpper()
                          : name;
}

QString scopeMappingText(quint32 od)
{
    const int bits = Global::getInstance()->getBitLength(od);
    // Only the low byte of the bit length is appended, always as two digits.
    return QString::number(od, 16).toUpper() + QStringLiteral("%1").arg(bits & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

int scopeSampleBytes(quint32 od)
{
    // A bit length that is not a multiple of 8 is truncated, for example 12 bits gives 1;
    // scopeSetupProblem rejects every result but 1, 2 and 4.
    return Global::getInstance()->getBitLength(od) / 8;
}

quint32 scopeSlotFor(int channel, quint32 od)
{
    // Channels 0 and 1 share kWideSlotA, and channels 2 and 3 share kWideSlotB.
    if (Global::getInstance()->getBitLength(od) > 16)
        return channel < 2 ? ScopeObjects::kWideSlotA : ScopeObjects::kWideSlotB;
    return ScopeObjects::kChannelSlot1 + static_cast<quint32>(channel);
}

QString scopeSetupProblem(const ScopeSetup &setup)
{
    Global *g = Global::getInstance();
    const QList<int> active = setup.activeChannels();
    if (active.isEmpty())
        return QCoreApplication::translate("ScopeSetup", "You should select at least one channel");
    QStringList duplicates;
    // Each duplicated object is reported once, at its first channel. If CH1 and CH3 hold the same
    // od, i=0 gives "name in channels CH1, CH3", while at CH3 seenBefore is true and nothing is
    // added.
    for (int i = 0; i < active.size(); ++i) {
        const quint32 od = setup.channelOd[active.at(i)];
        QStringList with;
        bool seenBefore = false;
        for (int j = 0; j < active.size(); ++j) {
            if (setup.channelOd[active.at(j)] == od) {
                with << QString::number(active.at(j) + 1);
                seenBefore = seenBefore || j < i;
            }
        }
        if (with.size() > 1 && !seenBefore)
            duplicates << QCoreApplication::translate("ScopeSetup", "%1 in channels CH%2").arg(scopeObjectName(od), with.join(QStringLiteral(", CH")));
    }
    if (!duplicates.isEmpty())
        return QCoreApplication::translate("ScopeSetup", "Duplicate channels detected: %1.").arg(duplicates.join(QStringLiteral("; ")));
    for (int c : active) {
        const int bytes = scopeSampleBytes(setup.channelOd[c]);
        if (bytes != 1 && bytes != 2 && bytes != 4)
            return QCoreApplication::translate("ScopeSetup", "CH%1: %2 cannot be recorded (only objects of 8, 16 or 32 bits).").arg(c + 1).arg(scopeObjectName(setup.channelOd[c]));
    }
    // Only the drive's recorder maps channels through slots; in Computer mode each object is read
    // on its own.
    if (setup.mode == ScopeMode::Driver) {
        for (int pair = 0; pair < 2; ++pair) {
            const quint32 a = setup.channelOd[2 * pair], b = setup.channelOd[2 * pair + 1];
            // Both objects wider than 16 bits would need the pair's single wide slot.
            if (a && b && g->getBitLength(a) > 16 && g->getBitLength(b) > 16)
                return QCoreApplication::translate("ScopeSetup", "CH%1 and CH%2 share one 32-bit slot: only one of them can record a 32-bit object.")
                    .arg(2 * pair + 1).arg(2 * pair + 2);
        }
    }
    return QString();
}

QList<ScopeWrite> scopeSetupWrites(const ScopeSetup &setup, QString *error)
{
    const QString problem = scopeSetupProblem(setup);
    // The error is set even when empty, so the caller learns that the check passed; the trigger
    // and mask checks below may overwrite it.
    if (error)
        *error = problem;
    if (!problem.isEmpty())
        return {};
    const QString hex = QStringLiteral("HEX"), dec = QStringLiteral("DEC");
    // All six slots start as "0", so unused ones are cleared. The index is slot minus
    // kChannelSlot1, which puts the wide slots at 4 and 5.
    QString slotText[6] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    for (int c : setup.activeChannels()) {
        const quint32 od = setup.channelOd[c];
        // A 32-bit object fills its pair's wide slot and leaves the channel's own slot at "0".
        slotText[scopeSlotFor(c, od) - ScopeObjects::kChannelSlot1] = scopeMappingText(od);
    }
    QList<ScopeWrite> writes;
    // Slots go first, then sample time, count, offset, mode, trigger source, level and mask, in
    // the order the header requires.
    for (int i = 0; i < 6; ++i)
        writes << ScopeWrite{ScopeObjects::kChannelSlot1 + static_cast<quint32>(i), slotText[i], hex};
    writes << ScopeWrite{ScopeObjects::kSampleTime, setup.sampleTime.trimmed(), dec};
    writes << ScopeWrite{ScopeObjects::kSamples, setup.samples.trimmed(), dec};
    writes << ScopeWrite{ScopeObjects::kTriggerOffset, setup.offsetText.trimmed().isEmpty() ? QStringLiteral("0") : setup.offsetText.trimmed(), dec};
    writes << ScopeWrite{ScopeObjects::kTriggerMode, QString::number(setup.triggerMode), dec};
    // With the trigger off or no trigger object, the source is cleared and no level is written.
    if (setup.triggerEnabled && setup.triggerOd != 0) {
        writes << ScopeWrite{ScopeObjects::kTriggerSource, scopeMappingText(setup.triggerOd), hex};
        // The level is a raw value of the trigger object: the unit's formula
        // converts it back, the same way a table write does.
        const QString unit = setup.levelUnit.isEmpty() ? dec : setup.levelUnit;
        const ConvertedValue level = Global::getInstance()->rawFromText(setup.triggerOd, setup.levelText.trimmed(), unit);
        if (!level.ok) {
            if (error)
                *error = QCoreApplication::translate("ScopeSetup", "Trigger level: %1").arg(level.reason);
            return {};
        }
        // The converted raw level is sent as a signed 32-bit decimal.
        writes << ScopeWrite{ScopeObjects::kTriggerLevel, QString::number(static_cast<qint32>(level.raw)), dec};
    } else {
        writes << ScopeWrite{ScopeObjects::kTriggerSource, QStringLiteral("0"), hex};
    }
    // The mask is written only when the mode has the mask bit. It allows up to eight hex digits,
    // and an empty text is sent as 0.
    if (setup.triggerMode & ScopeTriggerBits::kMask) {
        static const QRegularExpression hexText(QStringLiteral("^[0-9a-fA-F]{0,8}$"));
        const QString mask = setup.maskText.trimmed();
        if (!hexText.match(mask).hasMatch()) {
            if (error)
                *error = QCoreApplication::translate("ScopeSetup", "Please input a Hex Value, and the value cannot greater than FFFFFFFF!");
            return {};
        }
        writes << ScopeWrite{ScopeObjects::kTriggerMask, mask.isEmpty() ? QStringLiteral("0") : mask, hex};
    }
    return writes;
}
