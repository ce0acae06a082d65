#include <QTest>

#include "launcher/OuterGeometry.h"

using Launcher::OuterGeometry;

// The stored geometry is the window's outer bounds; the client area Qt places is those bounds less
// the frame known at the time.
class TestOuterGeometry final : public QObject
{
    Q_OBJECT

private slots:
    void clientIsOuterLessFrame_data();
    void clientIsOuterLessFrame();
    void storedValuesBuildTheOuterBounds();
    void frameChangeKeepsOuterBounds_data();
    void frameChangeKeepsOuterBounds();
    void trackingAMove_data();
    void trackingAMove();
};

namespace {

const QMargins Unframed;
const QMargins Framed(4, 24, 4, 4);
const QMargins Thick(8, 30, 8, 8);

} // namespace

void TestOuterGeometry::clientIsOuterLessFrame_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("client");
    QTest::newRow("no frame") << QRect(10, 20, 300, 250) << Unframed << QRect(10, 20, 300, 250);
    QTest::newRow("frame") << QRect(10, 20, 300, 250) << Framed << QRect(14, 44, 292, 222);
    QTest::newRow("off the screen's left") << QRect(-50, -10, 200, 100) << Framed << QRect(-46, 14, 192, 72);
    QTest::newRow("smaller than its frame") << QRect(0, 0, 6, 20) << Framed << QRect(4, 24, -2, -8);
}

void TestOuterGeometry::clientIsOuterLessFrame()
{
    QFETCH(QRect, outer);
    QFETCH(QMargins, frame);
    QFETCH(QRect, client);
    const OuterGeometry geometry(outer, frame);
    QCOMPARE(geometry.client(), client);
    QCOMPARE(geometry.outer(), outer);
    QCOMPARE(geometry.frame(), frame);
}

void TestOuterGeometry::storedValuesBuildTheOuterBounds()
{
    // Left and top move the bounds; width and height size them from where they stand.
    OuterGeometry geometry(QRect(434, 375, 256, 238), Framed);
    geometry.setLeft(10);
    QCOMPARE(geometry.outer(), QRect(10, 375, 256, 238));
    geometry.setTop(-20);
    QCOMPARE(geometry.outer(), QRect(10, -20, 256, 238));
    geometry.setWidth(300);
    geometry.setHeight(250);
    QCOMPARE(geometry.outer(), QRect(10, -20, 300, 250));
    QCOMPARE(geometry.client(), QRect(14, 4, 292, 222));
}

void TestOuterGeometry::frameChangeKeepsOuterBounds_data()
{
    QTest::addColumn<QMargins>("before");
    QTest::addColumn<QMargins>("after");
    QTest::addColumn<bool>("changed");
    QTest::newRow("frame comes") << Unframed << Framed << true;
    QTest::newRow("frame grows") << Framed << Thick << true;
    QTest::newRow("frame goes") << Framed << Unframed << true;
    QTest::newRow("same frame told again") << Framed << Framed << false;
}

void TestOuterGeometry::frameChangeKeepsOuterBounds()
{
    QFETCH(QMargins, before);
    QFETCH(QMargins, after);
    QFETCH(bool, changed);
    const QRect outer(100, 50, 320, 240);
    OuterGeometry geometry(outer, before);
    QCOMPARE(geometry.followFrame(after), changed);
    QCOMPARE(geometry.outer(), outer);
    QCOMPARE(geometry.frame(), after);
    QCOMPARE(geometry.client(), outer.marginsRemoved(after));
}

void TestOuterGeometry::trackingAMove_data()
{
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("reported");
    QTest::addColumn<QMargins>("frameNow");
    QTest::addColumn<bool>("reapply");
    QTest::addColumn<QRect>("outer");
    const QRect outer(100, 50, 320, 240);
    QTest::newRow("moved, no frame") << Unframed << QRect(200, 80, 320, 240) << Unframed << false
                                     << QRect(200, 80, 320, 240);
    QTest::newRow("moved under a frame") << Framed << QRect(204, 104, 312, 212) << Framed << false
                                         << QRect(200, 80, 320, 240);
    QTest::newRow("resized under a frame")
        << Framed << QRect(104, 74, 400, 300) << Framed << false << QRect(100, 50, 408, 328);
    // The report came before the new frame was followed: it belongs to the old frame and is
    // dropped, and the stored bounds are put back under the new one.
    QTest::newRow("report before the frame came") << Unframed << QRect(100, 50, 320, 240) << Framed << true << outer;
    QTest::newRow("report before the frame changed") << Framed << QRect(300, 300, 50, 50) << Thick << true << outer;
}

void TestOuterGeometry::trackingAMove()
{
    QFETCH(QMargins, frame);
    QFETCH(QRect, reported);
    QFETCH(QMargins, frameNow);
    QFETCH(bool, reapply);
    QFETCH(QRect, outer);
    OuterGeometry geometry(QRect(100, 50, 320, 240), frame);
    QCOMPARE(geometry.track(reported, frameNow), reapply);
    QCOMPARE(geometry.outer(), outer);
    QCOMPARE(geometry.frame(), frameNow);
}

QTEST_GUILESS_MAIN(TestOuterGeometry)
#include "TestOuterGeometry.moc"
