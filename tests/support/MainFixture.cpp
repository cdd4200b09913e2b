#include "support/MainFixture.h"

#include "support/TestSupport.h"

// The radio's answer to "sub meter all" from the fixtures: one status line per meter.
QList<QByteArray> SubscribeAnswer() {
    QList<QByteArray> lines;
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n')) {
        if (l.startsWith("S10C05077|meter ")) lines.append(l + '\n');
    }
    return lines;
}
