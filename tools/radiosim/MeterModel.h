// The simulated radio's meters: their descriptions as the radio announces them, and values
// that move like a real station's (a transmit cycle, slow drift, noise, idle meters).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QString>

struct SimMeter {
    enum class Behaviour {
        MicPeak,
        MicAverage,
        TxChain,
        HwAlc,
        SupplyA,
        SupplyB,
        Fan,
        ForwardPower,
        ReflectedPower,
        Swr,
        PaTemp,
        Wideband,
        SignalLevel,
        AfterNoiseReduction,
        AfterAgc,
        AmpForward,
        AmpReturnLoss,
        AmpDrive,
        AmpCurrent,
        AmpTemp,
    };
    int id = 0;
    QByteArray src, num, nam, desc, unit;
    double low = 0, hi = 0;
    int fps = 0;
    double rawPerUnit = 1;  // the unit's divisor: raw = value * rawPerUnit
    Behaviour behaviour = Behaviour::TxChain;
    double offset = 0;    // per-meter shift of a shared behaviour
    bool present = true;  // false while removed (churn)
    qint16 raw = -32000;
    qint16 sentRaw = 0;  // the raw value of the last datagram that carried it
};

class MeterModel {
public:
    static constexpr qint16 Idle = -32000;
    static constexpr double TickSeconds = 1.0 / 28.0;

    // The meters are numbered from firstNumber up, as a radio's software numbers them.
    explicit MeterModel(quint32 seed, int firstNumber = 1);

    QList<SimMeter> meters;

    // "S<handle>|meter 1.src=COD-#1.num=1#...#1.fps=40#": one meter's whole description.
    QByteArray StatusLine(const SimMeter &m, const QByteArray &handle) const;
    SimMeter *Find(int id);
    // Whether the transmit part of the station's cycle is on at time t (seconds).
    static bool Transmitting(double t);
    // Moves every value to time t (seconds since start).
    void Advance(double t);
    // The meters one datagram of the given tick carries, by their declared rates.
    QList<const SimMeter *> ForTick(quint64 tick) const;
    // Every meter on the move at every datagram: each value wanders within its meter's range
    // and differs from the one sent before. Advance then sets these values.
    void SetRestless(bool on) { restless_ = on; }
    // The SWR follows a script from start: (seconds, SWR) points in time order, joined by straight
    // lines, the last value held after the last point. Empty: the station's own SWR.
    void SetSwrScript(const QList<QPair<double, double>> &points) { swrScript_ = points; }
    // "0:1.2,4:1.2,5:3.0": the points of a script; false when the text is not one.
    static bool ParseSwrScript(const QString &text, QList<QPair<double, double>> &points);
    // The meters carried, after a datagram was sent with them: what they last sent.
    void Sent(const QList<const SimMeter *> &meters);

private:
    double Noise(double amplitude);
    double ValueOf(const SimMeter &m, double t, bool tx);
    double RestlessValueOf(const SimMeter &m, double t);
    double ScriptedSwr(double t) const;

    QRandomGenerator rng_;
    double paTemp_ = 31.0, ampTemp_ = 38.0, lastT_ = 0, txSince_ = -1;
    bool restless_ = false;
    QList<QPair<double, double>> swrScript_;
};
