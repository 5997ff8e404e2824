// The model tests run inside one application object for the whole program: a test that made its
// own would leave Qt "closing down" behind it, and rendering stops at its first checkpoint then.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
