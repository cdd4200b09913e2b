/*
 * MeterModel holds a fixed table of 31 meters, numbered in a row from firstNumber. Advance(t)
 * recomputes each meter's raw 16-bit value for time t, from the SWR script, the restless wander,
 * or the station behaviour driven by a 20-second receive/transmit cycle. A value in the meter's
 * unit is multiplied by rawPerUnit, rounded and clamped to qint16, and a NaN becomes Idle. The PA
 * and amplifier temperatures build up across Advance calls, txSince_ marks key-down, and one rng_
 * feeds all noise, so the values depend on the seed and on the call order. ForTick picks the
 * meters for each datagram, and Sent records what went out.
 */
#include "MeterModel.h"

#include <QtMath>
#include <cmath>

namespace {
using B = SimMeter::Behaviour;

// Divisors of the radio's units.
double RawPerUnit(const QByteArray &unit) {
    // For example, -73 dBm becomes -73 * 128 = -9344 raw, and 13.8 Volts becomes 13.8 * 256 =
    // 3532.8, rounded to 3533.
    if (unit == "dBFS" || unit == "dBm" || unit == "dB" || unit == "SWR") return 128;
    if (unit == "Volts" || unit == "Amps") return 256;
    if (unit == "degC" || unit == "degF") return 64;
    return 1;  // RPM, Watts, Percent
}

constexpr double CyclePeriod = 20.0;  // seconds: receive, then transmit
// Within each 20 s cycle the station transmits from 8 s to 14 s, so 6 s of every 20.
constexpr double TxStart = 8.0, TxEnd = 14.0;
}  // namespace

MeterModel::MeterModel(quint32 seed, int firstNumber) : rng_(seed) {
    struct Def {
        const char *src, *num, *nam;
        double low, hi;
        const char *desc, *unit;
        int fps;
        B behaviour;
        double offset;
    };
    // The meter set of a 4-slice radio with one slice open, and an external amplifier.
    const Def defs[] = {
        {"COD-", "1", "MICPEAK", -150, 20, "Signal strength of MIC output in CODEC", "dBFS", 40,
         B::MicPeak, 0},
        {"COD-", "2", "MIC", -150, 20, "Average Signal strength of MIC output in CODEC", "dBFS", 20,
         B::MicAverage, 0},
        {"TX-", "8", "CODEC", -150, 20, "Signal strength of CODEC output", "dBFS", 10, B::TxChain,
         -4},
        {"TX-", "8", "SC_MIC", -150, 20, "Signal strength of MIC output", "dBFS", 10, B::TxChain,
         -6},
        {"TX-", "8", "COMPPEAK", -150, 20,
         "Signal strength of signals after the CLIPPER (Compression)", "dBFS", 20, B::TxChain, 2},
        {"TX-", "8", "SC_FILT_1", -150, 20, "Signal strength after Filter 1", "dBFS", 10,
         B::TxChain, -8},
        {"TX-", "8", "ALC", -150, 20, "Signal strength of signals after SW ALC (SSB Peak)", "dBFS",
         10, B::TxChain, -1},
        {"TX-", "8", "PRE_WAVE_AGC", -150, 20, "Signal strength before Waveform AGC", "dBFS", 10,
         B::TxChain, -3},
        {"TX-", "8", "PRE_WAVE", -150, 20, "Signal strength before Waveform Shim", "dBFS", 10,
         B::TxChain, -3},
        {"TX-", "8", "SC_FILT_2", -150, 20, "Signal strength after Filter 2", "dBFS", 10,
         B::TxChain, -9},
        {"TX-", "8", "B4RAMP", -150, 20, "Signal strength of signals before the ramp", "dBFS", 10,
         B::TxChain, -2},
        {"TX-", "8", "AFRAMP", -150, 20, "Signal strength of signals after the ramp", "dBFS", 10,
         B::TxChain, -2},
        {"TX-", "8", "POST_P", -150, 0,
         "Signal strength after all processing is done but before attenuation for power control",
         "dBFS", 10, B::TxChain, -12},
        {"TX-", "8", "GAIN", -150, 0, "Signal strength after Gain", "dBFS", 10, B::TxChain, -14},
        {"TX-", "5", "HWALC", -150, 20, "Voltage present at the Hardware ALC RCA Plug", "dBFS", 20,
         B::HwAlc, 0},
        {"RAD", "334", "+13.8A", 10.5, 15, "Main radio input voltage at PA", "Volts", 0, B::SupplyA,
         0},
        {"RAD", "0", "+13.8B", 10.5, 15, "Main radio input voltage at CPU (continuous)", "Volts", 0,
         B::SupplyB, 0},
        {"RAD", "3", "MAINFAN", 0, 8192, "Main radio fan RPM", "RPM", 0, B::Fan, 0},
        {"TX-", "1", "FWDPWR", 0, 53, "RF Power Forward", "dBm", 20, B::ForwardPower, 0},
        {"TX-", "2", "REFPWR", 0, 53, "RF Power Reflected", "dBm", 20, B::ReflectedPower, 0},
        {"TX-", "3", "SWR", 1, 999, "RF SWR", "SWR", 20, B::Swr, 0},
        {"TX-", "4", "PATEMP", 0, 100, "PA Temperature", "degC", 0, B::PaTemp, 0},
        {"SLC", "0", "24kHz", -140, 20, "24kHz broadband slice receiver signal level", "dBFS", 10,
         B::Wideband, 0},
        {"SLC", "0", "LEVEL", -150, 20, "Signal strength of signals in the filter passband", "dBm",
         10, B::SignalLevel, 0},
        {"SLC", "0", "NR/ANF", -150, 20, "Signal strength after NR/ANF", "dBm", 10,
         B::AfterNoiseReduction, 0},
        {"SLC", "0", "AGC+", -150, 0, "Signal strength after AGC", "dBFS", 10, B::AfterAgc, 0},
        {"AMP", "0x7BFE73CC", "FWD", 30, 63, "External Meter", "dBm", 0, B::AmpForward, 0},
        {"AMP", "0x7BFE73CC", "RL", 0.4, 60, "External Meter", "dB", 0, B::AmpReturnLoss, 0},
        {"AMP", "0x7BFE73CC", "DRV", 10, 50, "External Meter", "dBm", 0, B::AmpDrive, 0},
        {"AMP", "0x7BFE73CC", "ID", 0, 70, "External Meter", "Amps", 0, B::AmpCurrent, 0},
        {"AMP", "0x7BFE73CC", "TEMP", 0, 100, "External Meter", "degC", 0, B::AmpTemp, 0},
    };
    // Ids run on from firstNumber in table order; with firstNumber 1 they are 1 to 31.
    int id = firstNumber - 1;
    for (const Def &d : defs) {
        SimMeter m;
        m.id = ++id;
        m.src = d.src;
        m.num = d.num;
        m.nam = d.nam;
        m.desc = d.desc;
        m.unit = d.unit;
        m.low = d.low;
        m.hi = d.hi;
        m.fps = d.fps;
        m.rawPerUnit = RawPerUnit(m.unit);
        m.behaviour = d.behaviour;
        m.offset = d.offset;
        meters.append(m);
    }
    // Advance(0) gives every meter a raw value before the first tick; with lastT_ at 0, dt is 0
    // and the temperatures stay at their start values.
    Advance(0);
}

QByteArray MeterModel::StatusLine(const SimMeter &m, const QByteArray &handle) const {
    const QByteArray n = QByteArray::number(m.id) + '.';
    QByteArray line = "S" + handle + "|meter ";
    line += n + "src=" + m.src + '#';
    line += n + "num=" + m.num + '#';
    line += n + "nam=" + m.nam + '#';
    // Limits carry one decimal, as in "10.5" and "-150.0".
    line += n + "low=" + QByteArray::number(m.low, 'f', 1) + '#';
    line += n + "hi=" + QByteArray::number(m.hi, 'f', 1) + '#';
    line += n + "desc=" + m.desc + '#';
    line += n + "unit=" + m.unit + '#';
    line += n + "fps=" + QByteArray::number(m.fps) + '#';
    // Every field, the last too, ends in '#'; the line end is left to the sender.
    return line;
}

// The search also returns absent meters, and gives nullptr for an id no meter has.
SimMeter *MeterModel::Find(int id) {
    for (SimMeter &m : meters) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

bool MeterModel::Transmitting(double t) {
    // For example, t = 27.5 gives phase 7.5 (receive) and t = 29 gives 9 (transmit).
    const double phase = std::fmod(t, CyclePeriod);
    return phase >= TxStart && phase < TxEnd;
}

double MeterModel::Noise(double amplitude) {
    // Noise is uniform in [-amplitude, amplitude).
    return (rng_.generateDouble() * 2 - 1) * amplitude;
}

void MeterModel::Advance(double t) {
    const bool tx = Transmitting(t);
    // dt is never negative, and the first call after construction uses the time since 0.
    const double dt = qMax(0.0, t - lastT_);
    lastT_ = t;
    // txSince_ is set on the first transmit call and cleared in receive, so the ramp counts from
    // key-down.
    if (tx && txSince_ < 0) txSince_ = t;
    if (!tx) txSince_ = -1;
    // The PA warms while transmitting and cools towards the room otherwise.
    paTemp_ += tx ? 0.6 * dt : (31.0 - paTemp_) * 0.02 * dt;
    ampTemp_ += tx ? 0.4 * dt : (38.0 - ampTemp_) * 0.015 * dt;

    for (SimMeter &m : meters) {
        // A script overrides only meters with Swr behaviour. Restless mode overrides every other
        // meter, and the Swr meter too when no script is set.
        const double v = m.behaviour == B::Swr && !swrScript_.isEmpty() ? ScriptedSwr(t)
                         : restless_                                    ? RestlessValueOf(m, t)
                                                                        : ValueOf(m, t, tx);
        // NaN means the meter has no reading now, such as the TX chain in receive, and is sent as
        // Idle.
        if (std::isnan(v)) {
            m.raw = Idle;
            continue;
        }
        const double raw = std::round(v * m.rawPerUnit);
        // Out-of-range values are clamped: 40000 RPM becomes 32767.
        m.raw = static_cast<qint16>(qBound(-32768.0, raw, 32767.0));
        // Never the value sent before, however coarse the meter's unit.
        if (restless_ && m.raw == m.sentRaw) m.raw = m.raw < 32767 ? m.raw + 1 : m.raw - 1;
    }
}

double MeterModel::RestlessValueOf(const SimMeter &m, double t) {
    // A signal that fades in and out over seconds, with fast noise on top: every reading, the
    // needle and the readout's last digit move.
    const double span = qMax(1.0, m.hi - m.low);
    // A 7-second swing, shifted by the id so meters do not move together, keeps slow within 0.2 to
    // 0.8 of the span.
    const double slow = 0.5 + 0.3 * std::sin(t * 2 * M_PI / 7.0 + m.id);
    // The fan meter (0..8192) at slow 0.5 reads 4096 ± 245.76.
    return m.low + span * slow + Noise(span * 0.03);
}

bool MeterModel::ParseSwrScript(const QString &text, QList<QPair<double, double>> &points) {
    points.clear();
    // Empty pieces between commas are skipped. A piece fails unless it is exactly time:SWR with
    // finite numbers, time ≥ 0, SWR 1..999 and time not below the previous one; equal times are
    // allowed. On failure, points keep what was parsed before.
    for (const QString &point : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = point.split(QLatin1Char(':'));
        bool okT = false, okV = false;
        const double t = parts.value(0).toDouble(&okT);
        const double v = parts.value(1).toDouble(&okV);
        if (parts.size() != 2 || !okT || !okV || !std::isfinite(t) || !std::isfinite(v) || t < 0 ||
            v < 1.0 || v > 999.0 || (!points.isEmpty() && t < points.last().first))
            return false;
        points.append({t, v});
    }
    return !points.isEmpty();
}

double MeterModel::ScriptedSwr(double t) const {
    // A script must hold at least one point; Advance calls this only when it is not empty.
    if (t <= swrScript_.first().first) return swrScript_.first().second;
    for (int i = 1; i < swrScript_.size(); ++i) {
        const auto &[t1, v1] = swrScript_[i];
        if (t > t1) continue;
        const auto &[t0, v0] = swrScript_[i - 1];
        // With points (4, 1.2) and (5, 3.0), t = 4.5 gives 1.2 + 1.8 * 0.5 = 2.1. Two points at
        // the same time make a step to the later value.
        return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
    return swrScript_.last().second;
}

void MeterModel::Sent(const QList<const SimMeter *> &carried) {
    // Matching is by address, so carried must point into this meters list, as ForTick's result
    // does.
    for (SimMeter &m : meters)
        if (carried.contains(&m)) m.sentRaw = m.raw;
}

double MeterModel::ValueOf(const SimMeter &m, double t, bool tx) {
    const double idle = std::nan("");
    // Power comes up over a fifth of a second after the key-down.
    const double ramp = tx ? qMin(1.0, (t - txSince_) / 0.2) : 0.0;
    // Speech: syllables of about 0.3 s.
    const double speech = 0.5 + 0.5 * std::sin(t * 2 * M_PI / 0.3) * std::sin(t * 1.7);
    switch (m.behaviour) {
        case B::MicPeak:
            return tx ? -18 + 14 * speech + Noise(3) : -58 + Noise(4);
        case B::MicAverage:
            return tx ? -24 + 8 * speech + Noise(1.5) : -62 + Noise(1.5);
        case B::TxChain:
            return tx ? -12 + m.offset + 8 * speech + Noise(2) : idle;
        case B::HwAlc:
            return 0;
        case B::SupplyA:
            return 13.8 + 0.05 * std::sin(t / 40) - (tx ? 0.45 * ramp : 0) + Noise(0.01);
        case B::SupplyB:
            return 13.85 + 0.03 * std::sin(t / 55) - (tx ? 0.1 * ramp : 0) + Noise(0.005);
        case B::Fan:
            // A PA at 45 °C spins the fan at 1400 + 5 * 180 = 2300 RPM, give or take noise.
            return paTemp_ > 40 ? 1400 + (paTemp_ - 40) * 180 + Noise(20) : 1200 + Noise(15);
        case B::ForwardPower:
            return tx ? 50.0 * ramp + Noise(0.3) * ramp : 0;
        case B::ReflectedPower:
            return tx ? 32.5 * ramp + Noise(0.5) * ramp : 0;
        case B::Swr:
            return tx ? 1.0 + 0.28 * ramp + 0.05 * std::sin(t / 3) + Noise(0.02) * ramp : 1.0;
        case B::PaTemp:
            return paTemp_ + Noise(0.05);
        case B::Wideband:
            return -86 + Noise(3);
        case B::SignalLevel:
            // A station comes and goes on the frequency now and then.
            return (std::fmod(t, 13.0) < 4.0 ? -73 : -112) + Noise(4);
        case B::AfterNoiseReduction:
            return (std::fmod(t, 13.0) < 4.0 ? -75 : -118) + Noise(3);
        case B::AfterAgc:
            return -21 + Noise(2);
        case B::AmpForward:
            return tx ? 60.0 * ramp + Noise(0.3) * ramp : idle;
        case B::AmpReturnLoss:
            return tx ? 21 + Noise(0.8) : idle;
        case B::AmpDrive:
            return tx ? 47 * ramp + Noise(0.3) * ramp : idle;
        case B::AmpCurrent:
            return tx ? 38 * ramp + Noise(1.5) * ramp : 0.2 + Noise(0.05);
        case B::AmpTemp:
            return ampTemp_ + Noise(0.05);
    }
    // Every Behaviour value returns inside the switch, so this is reached only for a value outside
    // the enum.
    return idle;
}

QList<const SimMeter *> MeterModel::ForTick(quint64 tick) const {
    QList<const SimMeter *> out;
    for (const SimMeter &m : meters) {
        if (!m.present) continue;
        const auto id = static_cast<quint64>(m.id);
        // Restless mode sends every present meter on every tick; otherwise fps ≥ 40 means every
        // tick, ≥ 20 every 2nd and ≥ 10 every 4th, with the id choosing which tick.
        bool due = restless_;
        if (due || m.fps >= 40) {
            due = true;
        } else if (m.fps >= 20) {
            due = tick % 2 == id % 2;
        } else if (m.fps >= 10) {
            // A 10-fps meter with id 6 goes on ticks 2, 6, 10 and so on.
            due = tick % 4 == id % 4;
        } else {
            // That is every 28th tick, which at 28 ticks a second is about once a second.
            due = tick % 28 == id % 28;  // about once a second
        }
        if (due) out.append(&m);
    }
    return out;
}
