// Station monitoring's settings and what it makes of the radio's texts. Properties: any
// settings file gives a usable configuration or a reason; a broker or endpoint address that is
// taken has a port in range; a topic level never holds a wildcard, a separator or a NUL and
// decodes back to the text; a discovery id holds only what Home Assistant takes and decodes
// back too (so two texts never share one); a label value has no bare quote or line feed.
#include "FuzzSupport.h"
#include "base/IniFile.h"
#include "monitor/MetricsText.h"
#include "monitor/MonitorConfig.h"
#include "monitor/MqttTopics.h"

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    __builtin_trap();
}

QByteArray Decode(const QByteArray &text, char lead) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != lead) {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) __builtin_trap();  // a lead byte always has two digits
        out += char(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
        i += 2;
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    const QByteArray bytes = Bytes(data, size);

    IniFile ini;
    ini.SetContent(bytes);
    const MonitorConfig c = LoadMonitorConfig(ini);
    if (c.PeriodMs < MonitorConfig::MinPeriodMs || c.PeriodMs > MonitorConfig::MaxPeriodMs)
        __builtin_trap();
    (void)c.Problem();

    const QString text = QString::fromUtf8(bytes.left(512));
    if (const auto a = ParseMqttUrl(text, nullptr); a && (a->port == 0 || a->host.isEmpty()))
        __builtin_trap();
    if (const auto m = ParseMetricsAddress(text, nullptr); m && m->port == 0) __builtin_trap();

    const QByteArray level = TopicLevel(bytes);
    for (const char ch : level)
        if (ch == '+' || ch == '#' || ch == '/' || ch == '\0' || ch == '$') __builtin_trap();
    if (Decode(level, '%') != bytes) __builtin_trap();
    const QByteArray id = DiscoveryId(bytes);
    for (const char ch : id)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
              ch == '-' || ch == '_'))
            __builtin_trap();
    if (Decode(id, '_') != bytes) __builtin_trap();

    const QByteArray label = MetricLabelValue(bytes);
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == '\n') __builtin_trap();
        if (label[i] == '\\') {
            ++i;  // an escape and what it escapes
            continue;
        }
        if (label[i] == '"') __builtin_trap();
    }
    return 0;
}
