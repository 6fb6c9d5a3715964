// Show in File Manager against the private session bus: a stand-in file manager on a connection
// of its own, then none at all.
#include "platform/filemanagerreveal.h"
#include "tests/support/testsupport.h"

#include <QDBusConnection>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace listra;

namespace {

class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    // The second argument is not used but has to be there: the slot is found by its whole
    // signature.
    void ShowItems(const QStringList &uris, const QString &)
    {
        shown += uris;
    }
};

} // namespace

TEST(FileManagerReveal, SaysWhenNoFileManagerAnswered)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    FileManagerReveal reveal;
    QList<QUrl> opened;
    // Takes the place of opening a real folder window, and reports success.
    reveal.setFolderOpener([&](const QUrl &folder) {
        opened.append(folder);
        return true;
    });
    QStringList unanswered;
    QObject::connect(&reveal, &FileManagerReveal::unanswered, [&](const QString &path) { unanswered.append(path); });
    // The accents and the space check that the path survives becoming a URI.
    const QString path = QStringLiteral("/home/me/Français/Leçon 1.mp3");

    {
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("files"));
        FakeFileManager files;
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &files,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        reveal.reveal(path);
        ASSERT_TRUE(test::waitUntil([&] { return !files.shown.isEmpty(); }));
        EXPECT_EQ(files.shown, QStringList{QUrl::fromLocalFile(path).toString()});
        // Leaves time for a mistaken fallback to show itself before the two lists are checked for
        // being empty.
        QTest::qWait(100);
        EXPECT_TRUE(unanswered.isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        // With the name given up, the second reveal() below finds no file manager, although the
        // bus is still there.
        service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("files"));
    }

    // None on the bus: the folder is opened instead, and the window is told.
    reveal.reveal(path);
    ASSERT_TRUE(test::waitUntil([&] { return !unanswered.isEmpty(); }));
    // The signal carries the file's path, while the opener gets the folder that holds it.
    EXPECT_EQ(unanswered, QStringList{path});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Français"))});
}

#include "filemanagerreveal_test.moc"
