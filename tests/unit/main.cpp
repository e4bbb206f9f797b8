#include "SaveLoop.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>

// One application object for every test that needs Qt widgets; QT_QPA_PLATFORM=offscreen keeps it headless.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], SaveLoop::Switch) == 0) SaveLoop::run(QString::fromLocal8Bit(argv[2]));
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
