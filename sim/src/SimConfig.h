#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Everything the command line can set.
struct SimConfig {
    QString dbPath = QStringLiteral("./marlo.dat3");
    QString serialPath;
    QString canDevice;              // "plugin:interface", e.g. "virtualcan:can0"
    quint8 nodeId = 1;
    bool verbose = false;
    QString model = QStringLiteral("MARLO-S3 V1.00");
    QString firmwareName = QStringLiteral("MARLO");
    QString firmwareOut;
    bool rejectFirmware = false;
    int rebootMs = 900;
    quint32 seed = 1;
    QList<int> faults;              // raised at start
    quint16 inputs = 0;             // physical input states
    bool demo = false;              // start enabled and moving back and forth

    // Faults of the link.
    int dropPercent = 0;
    int corruptPercent = 0;
    int strayPercent = 0;
    bool splitReplies = false;
    int mergePercent = 0;
    int delayMs = 0;
    int silentAfterMs = -1;
    QHash<quint32, quint32> forcedAborts; // od -> abort code
};
