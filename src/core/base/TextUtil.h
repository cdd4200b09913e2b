// Text helpers shared by the protocol parsers, the tables and the reports.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// Capacities of the records' short-string fields.
constexpr int ShortStringCapacity = 32;
constexpr int DescriptionCapacity = 128;

// Fills list with the pieces of text split on delimiter d: strict delimiting, '"' quotes a piece
// (a doubled quote inside stands for one), a trailing delimiter gives a final empty piece, an
// empty text gives no pieces. An unclosed quote takes the rest of the text.
void SplitDelimited(char d, QByteArrayView text, QByteArrayList &list);

// The first `capacity` bytes of text: how a longer text is stored in a short-string field.
QByteArray CutShort(QByteArrayView text, int capacity);

// Removes every byte of code 32 or below from both ends (spaces, tabs, CR, LF, controls).
QByteArray TrimControl(QByteArrayView text);

// Removes blanks (code 32 only) from both ends.
QByteArray TrimBlanks(QByteArrayView text);

// Nearest integer, ties to the even one.
double RoundHalfEven(double v);

// Parses a whole decimal integer (optional sign, digits only, surrounding blanks allowed).
// Returns false for anything else or a value outside 32-bit signed range.
bool ParseInt32(QByteArrayView text, qint32 &out);

// Parses a decimal floating-point number with '.' as separator whatever the locale; surrounding
// whitespace is allowed. Infinities, NaN and hexadecimal forms are refused.
bool ParseDecimal(QByteArrayView text, double &out);
