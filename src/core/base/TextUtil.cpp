/*
 * Byte-level text helpers: a quote-aware splitter, truncation, edge trimming and strict number
 * parsers. The functions keep no state, and the parsers write out only on success.
 */
#include "base/TextUtil.h"

#include <cmath>
#include <cstdint>

void SplitDelimited(char d, QByteArrayView text, QByteArrayList &list) {
    list.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QByteArray piece;
        // A quote opens a quoted piece only as the piece's first byte; an unquoted piece keeps any
        // quote inside it as ordinary text.
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= n) break;  // unclosed quote: the piece takes the rest
                if (text[i] == '"') {
                    // A doubled quote inside quotes yields one quote: the text `"a""b"` gives the
                    // piece `a"b`.
                    if (i + 1 < n && text[i + 1] == '"') {
                        piece.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote
                    break;
                }
                piece.append(text[i]);
                ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != d)
                ++i;
            // An unquoted piece is taken verbatim, blanks included; a leading delimiter gives an
            // empty first piece, so ",a" yields an empty piece and a.
            piece = text.sliced(start, i - start).toByteArray();
        }
        list.append(piece);
        if (i < n && text[i] == d) {
            ++i;
            // A delimiter as the last byte leaves i at n, ending the loop, so the final empty
            // piece is added here: "a,b," yields a, b and an empty piece.
            if (i == n) list.append(QByteArray());
        }
    }
}

QByteArray CutShort(QByteArrayView text, int capacity) {
    return text.first(qMin<qsizetype>(text.size(), capacity)).toByteArray();
}

QByteArray TrimControl(QByteArrayView text) {
    qsizetype b = 0, e = text.size();
    // The unsigned cast keeps bytes 128 and above, such as UTF-8 lead and continuation bytes,
    // which as a signed char would compare below 32 and be trimmed.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.sliced(b, e - b).toByteArray();
}

QByteArray TrimBlanks(QByteArrayView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.sliced(b, e - b).toByteArray();
}

double RoundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    return std::nearbyint(v);
}

bool ParseInt32(QByteArrayView text, qint32 &out) {
    const QByteArray t = TrimBlanks(text);
    if (t.isEmpty()) return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    // A sign with no digits after it is refused.
    if (i >= t.size()) return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked after every digit, so v stays far from qint64 overflow however long the text;
        // 2147483648 passes so that "-2147483648" parses, and the range check below refuses it
        // without the minus sign.
        if (v > qint64(2147483648LL)) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<qint32>(v);
    return true;
}

bool ParseDecimal(QByteArrayView text, double &out) {
    const QByteArray t = text.toByteArray().trimmed();
    if (t.isEmpty()) return false;
    // Only sign, digits, '.' and an exponent: refuses "inf", "nan" and hexadecimal forms.
    for (const char c : t) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);  // always the C locale, whatever the user's
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}
