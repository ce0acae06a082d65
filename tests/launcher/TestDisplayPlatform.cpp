#include <QTest>

#include "launcher/DisplayPlatform.h"

using Launcher::DisplaySession;

// The platform the launcher asks the toolkit for, from what the session's environment says.
class TestDisplayPlatform final : public QObject
{
    Q_OBJECT

private slots:
    void platformFromTheSession_data();
    void platformFromTheSession();
    void platformGoesBeforeTheUsersArguments();
};

void TestDisplayPlatform::platformFromTheSession_data()
{
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("x11Display");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("platform");
    QTest::newRow("Wayland with an X display") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
                                               << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("Wayland socket, no session type")
        << QByteArray("wayland-1") << QByteArray() << QByteArray(":1") << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("Wayland session type, no socket named")
        << QByteArray() << QByteArray("wayland") << QByteArray(":0") << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("Wayland without an X display")
        << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("the user's platform wins") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
                                              << QByteArray("wayland") << QByteArray();
    QTest::newRow("the user's X platform too")
        << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0") << QByteArray("xcb") << QByteArray();
    QTest::newRow("X11 session") << QByteArray() << QByteArray("x11") << QByteArray(":0") << QByteArray()
                                 << QByteArray();
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestDisplayPlatform::platformFromTheSession()
{
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, x11Display);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, platform);
    QCOMPARE(Launcher::launcherPlatform({waylandDisplay, sessionType, x11Display, chosen}), platform);
}

void TestDisplayPlatform::platformGoesBeforeTheUsersArguments()
{
    const QList<QByteArray> given {"Trovenix", "-platform", "wayland"};
    QCOMPARE(Launcher::withPlatform(given, "xcb"),
             QList<QByteArray>({"Trovenix", "-platform", "xcb", "-platform", "wayland"}));
    QCOMPARE(Launcher::withPlatform(given, QByteArray()), given);
    QCOMPARE(Launcher::withPlatform({"Trovenix"}, "xcb"), QList<QByteArray>({"Trovenix", "-platform", "xcb"}));
}

QTEST_APPLESS_MAIN(TestDisplayPlatform)
#include "TestDisplayPlatform.moc"
