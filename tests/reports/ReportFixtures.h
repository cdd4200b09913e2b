// Shared inputs and expected texts of the snapshot tests: a meter table, two radios, the
// recorded "info" and "version" replies, and the report they make.
#pragma once

#include <QByteArrayList>
#include <QString>

#include "meters/MeterTable.h"
#include "meters/RadioTable.h"

// Meters 1 to 7: 1 never named, 6 cleared (both unlisted), 7 never scaled (Scale 0.0).
void FillReportMeters(MeterTable &meters);
// Two discovered radios on loopback addresses.
void FillTwoRadios(RadioTable &radios);
// The reply lines ("R...") of a fixture file, trimmed, in file order.
QByteArrayList FixtureReplies(const QString &file);

// The report for the meters above, the first recorded info and version replies, the API line
// "V1.4.0.0" and the two radios, dated "3/5/24 2:07:09 PM" with "," between thousands.
QString ExpectedFullReport();
// The same meters with a radio that answers nothing, no version line and no radios.
QString ExpectedSilentReport();
