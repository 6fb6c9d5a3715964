/*
 * Runs the tests under a QCoreApplication whose own names keep default QSettings apart from the
 * user's.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("org.listra.tests"));
    QCoreApplication::setApplicationName(QStringLiteral("ListraTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
