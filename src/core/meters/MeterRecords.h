// The fixed-layout records of the meter, override and radio tables.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>

#include "base/TextUtil.h"

// A length-prefixed text of fixed capacity N: storing a longer text keeps its first N bytes.
// Comparisons are exact and case-sensitive. Bytes, one per character, no conversion.
template <int N>
class ShortString {
    static_assert(N > 0 && N < 256, "length prefix is one byte");

public:
    ShortString() = default;
    ShortString(QByteArrayView text) { assign(text); }  // NOLINT: texts convert implicitly

    ShortString &operator=(QByteArrayView text) {
        assign(text);
        return *this;
    }
    void assign(QByteArrayView text) {
        len_ = static_cast<quint8>(qMin<qsizetype>(text.size(), N));
        // An empty view may carry no pointer at all, which memcpy must not be given.
        if (len_ > 0) std::memcpy(data_, text.data(), len_);
    }
    void clear() { len_ = 0; }

    static constexpr int capacity() { return N; }
    int size() const { return len_; }
    bool isEmpty() const { return len_ == 0; }
    const char *data() const { return data_; }
    QByteArrayView view() const { return QByteArrayView(data_, len_); }
    QByteArray bytes() const { return QByteArray(data_, len_); }
    QString text() const { return QString::fromLatin1(data_, len_); }

    bool operator==(QByteArrayView other) const { return view() == other; }
    bool operator!=(QByteArrayView other) const { return !(*this == other); }
    template <int M>
    bool operator==(const ShortString<M> &other) const {
        return view() == other.view();
    }
    template <int M>
    bool operator!=(const ShortString<M> &other) const {
        return !(*this == other);
    }

private:
    quint8 len_ = 0;
    char data_[N] = {};
};

using Str32 = ShortString<ShortStringCapacity>;
using Str128 = ShortString<DescriptionCapacity>;

// One meter, indexed in the meter table by the radio's meter number. A value-initialised
// record is the all-zero entry (Scale 0.0 included).
struct TMeterRec {
    Str32 Name;
    Str32 Source;
    Str32 Number;
    Str32 Units;
    double Scale = 0.0;
    qint32 High = 0;
    qint32 Low = 0;
    Str128 Description;
    qint32 RawValue = 0;
    double ChartSpan = 0.0;  // days; 0 means not yet set
    double ChartYMin = 0.0;
    double ChartYSpan = 0.0;
    // The updates a second the radio declares for the meter ("fps"); 0 when it declares none.
    qint32 Fps = 0;
    // Values received for the meter so far: a reading whose count stands still is stale.
    quint32 Arrivals = 0;
};

// Defaults of an entry created by the status parser, and of the fields ClearMeter resets.
namespace MeterDefaults {
constexpr double Scale = 1.0;
constexpr qint32 High = 100;
constexpr qint32 Low = 0;
}  // namespace MeterDefaults

// A built-in row that replaces a value the radio reports for a named meter.
struct TRangeOverride {
    Str32 MeterName;
    Str32 Attribute;  // "HI", "LOW" or "UNIT", upper case
    qint32 Value = 0;
    Str32 UnitsText;
};

// One discovered radio: the values of the discovery keys of the same names.
struct TRadioRec {
    Str32 discovery_protocol_version;
    Str32 model;
    Str32 serial;
    Str32 version;
    Str32 nickname;
    Str32 callsign;
    Str32 ip;
    Str32 port;
    Str32 status;
    Str32 inuse_ip;
    Str32 inuse_host;
};
