// Writes the seed corpora of the fuzz harnesses from the wire samples: one folder per harness
// under the folder given, one file per sample.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cctype>
#include <cstdio>

namespace {
QByteArray Fixture(const char *name) {
    QFile f(QStringLiteral(DORV_FIXTURES_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray FromHex(const QByteArray &line) {
    QByteArray digits;
    for (const char c : line)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.append(c);
    return QByteArray::fromHex(digits);
}

// Sample lines: those that do not start with '#'.
QByteArrayList Samples(const char *name) {
    QByteArrayList out;
    for (const QByteArray &line : Fixture(name).split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#')) out.append(line);
    return out;
}

int written = 0;
void Write(const QDir &dir, const QByteArray &bytes) {
    QFile f(dir.filePath(QString::number(written++)));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds <corpus folder>\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const auto folder = [&](const char *name) {
        root.mkpath(QLatin1String(name));
        return QDir(root.filePath(QLatin1String(name)));
    };

    const QDir datagrams = folder("fuzz_meter_datagram");
    for (const QByteArray &line : Samples("meter_packet_hex.txt"))
        if (line.startsWith("38"))
            // Mode byte, then the sender: mostly the radio (0), sometimes another host.
            Write(datagrams, QByteArray(1, char(written % 256)) +
                                 QByteArray(1, char(written % 3 ? 0 : written % 8)) +
                                 FromHex(line));

    const QDir discovery = folder("fuzz_discovery");
    for (const QByteArray &line : Samples("discovery_packet_hex.txt"))
        if (line.startsWith("38")) Write(discovery, FromHex(line));
    QByteArray header(28, '\0');
    header[14] = char(0xFF);
    header[15] = char(0xFF);
    for (const QByteArray &payload : Samples("discovery_payloads.txt"))
        Write(discovery, header + payload);

    const QDir status = folder("fuzz_status_line");
    // The API version byte first: 5 is 1.4, 3 is 1.2 (other units' scales).
    for (const QByteArray &line : Samples("status_lines.txt"))
        Write(status, QByteArray(1, char(written % 2 ? 5 : 3)) + line);

    const QDir command = folder("fuzz_command_lines");
    // Operations (see the harness): raw bytes in pieces of up to 64, or commands, replies and
    // the clock moving.
    const auto raw = [](const QByteArray &bytes) {
        QByteArray ops;
        for (qsizetype at = 0; at < bytes.size(); at += 64)
            ops += char(0xC0 | (qMin<qsizetype>(64, bytes.size() - at) - 1)) + bytes.mid(at, 64);
        return ops;
    };
    for (const char *name :
         {"reply_lines.txt", "info_replies.txt", "version_replies.txt", "status_lines.txt"})
        Write(command, raw(Samples(name).join('\n') + '\n'));
    // Two commands with far deadlines, replies out of order, one failing; one whose deadline
    // passes; the last command of a connection.
    Write(command, QByteArray("\x01\x01\x41\x42\x80", 5));
    Write(command, QByteArray("\x00\x80\x41\x80", 4));
    Write(command, QByteArray("\x01\x3f\x41\x80", 4));

    const QDir ini = folder("fuzz_ini");
    // The first byte picks the save step that fails (0: none).
    Write(ini,
          "\x00[Config]\r\nHoldTime=3\r\nAutoRun=1\r\nLastSource=TX\r\nLastName=FWDPWR\r\n"
          "LastNumber=1\r\nResponse=0\r\nChartTraceColor=0xFF\r\n\r\n[Main]\r\nLeft=20\r\n"
          "Top=20\r\nWidth=420\r\nHeight=420\r\nMaximized=0\r\n");
    Write(ini, "\x03; comment\nstray\n[config]\nfontsize = 30\n\n[CONFIG]\nAvgSize=-4\nno value\n");
    const QDir monitor = folder("fuzz_monitor");
    Write(monitor,
          "[Monitor]\r\nEnabled=1\r\nMqtt=mqtts://shack@[::1]:8883\r\nTopicPrefix=dorv/+\r\n"
          "DiscoveryPrefix=homeassistant\r\nMetrics=0.0.0.0:9464\r\nPeriodMs=50\r\n");
    Write(monitor, "+13.8A");
    Write(monitor, "NR/ANF");
    Write(monitor, QByteArray("$SYS/\"\\\n\0\xe9_%2B", 14));
    std::printf("fuzz_seeds: %d seeds in %s\n", written, argv[1]);
    return 0;
}
