/*
 * Builds the inputs a report test renders, and the text it must produce. The meter table holds
 * five shown meters plus one that is filled and then cleared. The radio table holds two radios,
 * one Available and one In_Use. Replies are read from a fixture file, keeping only lines that
 * begin with R. Both expected reports start with the same meter section. The full one then lists
 * radio info, firmware, API version and both discovered radios. The silent one keeps only the
 * headings with nothing under them.
 */
#include "reports/ReportFixtures.h"

#include "base/TextUtil.h"
#include "support/TestSupport.h"

namespace {

// Assigns every field as given, with no checks, so each fixture meter is fully defined by its
// call.
void SetMeter(TMeterRec &m, const char *source, const char *name, const char *number, qint32 raw,
              double scale, const char *units, qint32 low, qint32 high, const char *description) {
    m.Source = source;
    m.Name = name;
    m.Number = number;
    m.RawValue = raw;
    m.Scale = scale;
    m.Units = units;
    m.Low = low;
    m.High = high;
    m.Description = description;
}

// Lists meters 2, 3, 4, 5 and 7 but not 6, the one FillReportMeters clears. Values are raw /
// scale: 1234 / 128 = 9.640625 shows as 9.64, and 123456789 / 1000 shows with a thousands
// separator. Meter 7, with a scale of 0, shows its raw 300 unscaled.
const char MeterSection[] =
    "Dorv Meter V1.2 Snapshot\t3/5/24 2:07:09 PM\n"
    "\n"
    "Meter Readings:\n"
    "2 SLC\tLEVEL_A 0\t123,456.79 dBFS\t-150\t20\tSignal level\n"
    "3 COD\tMICPEAK 1\t0.00 dBFS\t-150\t20\tMic peak\n"
    "4 TX\tREFLPWR 2\t-0.01 dBm\t-150\t20\tReflected power\n"
    "5 TX\tFWDPWR 1   \t9.64 dBm\t-150\t20\tForward power\n"
    "7 RAD\t+13.8A 3   \t300.00 Volts\t0\t100\t13.8 V supply A\n";

}  // namespace

void FillReportMeters(MeterTable &meters) {
    // The table is grown for meter 7 before any of slots 2 to 7 are written through operator[].
    meters.GrowForStatus(7);
    SetMeter(meters[2], "SLC", "LEVEL_A", "0", 123456789, 1000, "dBFS", -150, 20, "Signal level");
    SetMeter(meters[3], "COD", "MICPEAK", "1", 0, 128, "dBFS", -150, 20, "Mic peak");
    SetMeter(meters[4], "TX", "REFLPWR", "2", -5, 1000, "dBm", -150, 20, "Reflected power");
    SetMeter(meters[5], "TX", "FWDPWR", "1", 1234, 128, "dBm", -150, 20, "Forward power");
    // Meter 6 is filled with distinct values and then cleared, so a report that showed a cleared
    // slot would print a GONE line not found in MeterSection.
    SetMeter(meters[6], "TX", "GONE", "9", 77, 1, "dB", 0, 10, "Removed meter");
    meters.ClearMeter(6);
    // A scale of 0.0 means the raw value is read unscaled, as 300.00 in the report.
    SetMeter(meters[7], "RAD", "+13.8A", "3", 300, 0.0, "Volts", 0, 100, "13.8 V supply A");
}

// The first radio leaves inuse_ip and inuse_host empty, which gives the empty "Connected IP" and
// "Connected Host" lines for Radio 1 in the full report. The second one fills both.
void FillTwoRadios(RadioTable &radios) {
    TRadioRec a;
    a.discovery_protocol_version = "3.0.0.1";
    a.model = "RADIO-6500";
    a.serial = "1111-2222-3333-4444";
    a.version = "3.2.34.3128";
    a.nickname = "HomeRig";
    a.callsign = "N0CALL";
    a.ip = "127.0.0.1";
    a.port = "4992";
    a.status = "Available";
    TRadioRec b;
    b.discovery_protocol_version = "3.0.0.2";
    b.model = "RADIO-6900";
    b.serial = "K00000000";
    b.version = "4.2.20.41343";
    b.nickname = "Shack";
    b.callsign = "N2CALL";
    b.ip = "127.0.0.2";
    b.port = "4993";
    b.status = "In_Use";
    b.inuse_ip = "127.0.0.9";
    b.inuse_host = "SHACK-PC";
    // RadioCount is set along with the list, so both agree on two radios.
    radios.radios = {a, b};
    radios.RadioCount = 2;
}

// Only lines beginning with 'R' (command replies) are kept, each passed through TrimControl, so
// status lines and blank lines in the fixture are skipped.
QByteArrayList FixtureReplies(const QString &file) {
    QByteArrayList out;
    for (const QByteArray &line : ReadFileBytes(FixturePath(file)).split('\n')) {
        if (line.startsWith('R')) out.append(TrimControl(line));
    }
    return out;
}

// The meter section is followed by the radio sections. The last line has no trailing newline, so
// the report must not end with one.
QString ExpectedFullReport() {
    return QString::fromLatin1(MeterSection) + QStringLiteral(
                                                   "\n"
                                                   "Radio Info:\n"
                                                   "model:          \t\"RADIO-6500\"\n"
                                                   "chassis_serial: \t\"1111-2222-3333-4444\"\n"
                                                   "name:           \t\"HomeRig\"\n"
                                                   "callsign:       \t\"N0CALL\"\n"
                                                   "gps:            \t\"Not Present\"\n"
                                                   "atu_present:    \t1\n"
                                                   "num_scu:        \t2\n"
                                                   "num_slice:      \t4\n"
                                                   "num_tx:         \t1\n"
                                                   "software_ver:   \t3.2.34.3128\n"
                                                   "mac:            \t02:00:00:05:1A:68\n"
                                                   "ip:             \t192.0.2.27\n"
                                                   "netmask:        \t255.255.255.0\n"
                                                   "gateway:        \t192.0.2.1\n"
                                                   "location:       \t\"\"\n"
                                                   "region:         \t\"USA\"\n"
                                                   "screensaver:    \tmodel\n"
                                                   "options:        \t\"None\"\n"
                                                   "\n"
                                                   "Firmware Versions:\n"
                                                   "RADIOSW-MB:       \t3.2.34.3128\n"
                                                   "PIC-DECPU:       \t1.0.3.0\n"
                                                   "PSoC-MBPA100:       \t3.0.1.1\n"
                                                   "FPGA-MB:       \t0.0.23.205\n"
                                                   "\n"
                                                   "API Version:\n"
                                                   "V1.4.0.0\n"
                                                   "\n"
                                                   "Discovered Radios:\n"
                                                   "Radio: 1\n"
                                                   "Radio Model:            \tRADIO-6500\n"
                                                   "Radio Software Version: \t3.2.34.3128\n"
                                                   "Radio Callsign:         \tN0CALL\n"
                                                   "Radio IP:               \t127.0.0.1\n"
                                                   "Radio Port:             \t4992\n"
                                                   "Radio Status:           \tAvailable\n"
                                                   "Connected IP:           \t\n"
                                                   "Connected Host:         \t\n"
                                                   "Discovery Version:      \t3.0.0.1\n"
                                                   "Radio: 2\n"
                                                   "Radio Model:            \tRADIO-6900\n"
                                                   "Radio Software Version: \t4.2.20.41343\n"
                                                   "Radio Callsign:         \tN2CALL\n"
                                                   "Radio IP:               \t127.0.0.2\n"
                                                   "Radio Port:             \t4993\n"
                                                   "Radio Status:           \tIn_Use\n"
                                                   "Connected IP:           \t127.0.0.9\n"
                                                   "Connected Host:         \tSHACK-PC\n"
                                                   "Discovery Version:      \t3.0.0.2");
}

// The headings appear with nothing under them, and an extra blank line follows the empty API
// version before "Discovered Radios:", which ends the text.
QString ExpectedSilentReport() {
    return QString::fromLatin1(MeterSection) + QStringLiteral(
                                                   "\n"
                                                   "Radio Info:\n"
                                                   "\n"
                                                   "Firmware Versions:\n"
                                                   "\n"
                                                   "API Version:\n"
                                                   "\n"
                                                   "\n"
                                                   "Discovered Radios:");
}
