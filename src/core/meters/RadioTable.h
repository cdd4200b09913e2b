// The radios heard by discovery, in the order they were listed.
#pragma once

#include <QVector>

#include "meters/MeterRecords.h"

struct RadioTable {
    QVector<TRadioRec> radios;  // length may run ahead of RadioCount only transiently
    int RadioCount = 0;
};
