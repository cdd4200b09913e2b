// GoogleTest main of the core tests: a QCoreApplication only, so sockets and timers work and
// nothing can lean on a widget.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
