#include <limits>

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
    void frameChangeKeepsOuterBounds_data();
    void frameChangeKeepsOuterBounds();
    void trackingAMove_data();
    void trackingAMove();
    void storedBoundsBroughtOntoTheDesktop_data();
    void storedBoundsBroughtOntoTheDesktop();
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

void TestOuterGeometry::storedBoundsBroughtOntoTheDesktop_data()
{
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("outer");
    constexpr qint64 Most = std::numeric_limits<int>::max();
    constexpr qint64 Least = std::numeric_limits<int>::min();
    const QList<QRect> one {QRect(0, 0, 1024, 768)};
    // A wide screen with a smaller one on its right, their tops aligned.
    const QList<QRect> two {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const auto row = [](const char* name, QList<qint64> stored, const QList<QRect>& screens, const QRect& outer) {
        QTest::newRow(name) << stored << screens << outer;
    };

    // What some screen holds stays exactly as stored.
    row("on the screen", {100, 50, 300, 260}, one, QRect(100, 50, 300, 260));
    row("caption partly off the left", {-250, 10, 300, 260}, one, QRect(-250, 10, 300, 260));
    row("caption's top row on the bottom", {10, 767, 300, 260}, one, QRect(10, 767, 300, 260));
    row("as big as the screen", {0, 0, 1024, 768}, one, QRect(0, 0, 1024, 768));
    row("at the minimum", {5, 5, 120, 80}, one, QRect(5, 5, 120, 80));
    row("on the second screen", {2000, 100, 300, 260}, two, QRect(2000, 100, 300, 260));
    row("across both screens", {1800, 900, 400, 300}, two, QRect(1800, 900, 400, 300));
    // Sizes between the minimum and the virtual desktop.
    row("larger than the screen", {0, 0, 32767, 32767}, one, QRect(0, 0, 1024, 768));
    row("larger than both screens", {0, 0, 5000, 5000}, two, QRect(0, 0, 3200, 1080));
    row("no size", {10, 20, 0, 0}, one, QRect(10, 20, 120, 80));
    row("negative size", {10, 20, -300, -1}, one, QRect(10, 20, 120, 80));
    // Places with no part of the caption on a screen: the least move brings it onto one.
    row("right of the screen", {1100, 50, 300, 260}, one, QRect(984, 50, 300, 260));
    row("left of the screen", {-300, 50, 300, 260}, one, QRect(-260, 50, 300, 260));
    row("above the screen", {100, -30, 300, 260}, one, QRect(100, 0, 300, 260));
    row("below the screen", {100, 2000, 260, 210}, one, QRect(100, 744, 260, 210));
    row("below the smaller screen", {2000, 1050, 300, 260}, two, QRect(2000, 1000, 300, 260));
    row("right of both screens", {4000, 10, 300, 260}, two, QRect(3160, 10, 300, 260));
    // Values whose sums overflow an int.
    row("left at the largest int", {Most, 50, 300, 260}, one, QRect(984, 50, 300, 260));
    row("width at the smallest int", {10, 20, Least, 250}, one, QRect(10, 20, 120, 250));
    row("every value at the largest int", {Most, Most, Most, Most}, one, QRect(984, 744, 1024, 768));
    row("every value at the smallest int", {Least, Least, Least, Least}, one, QRect(-80, 0, 120, 80));
    row("places at the ends, sizes at the largest", {Least, Most, Most, Most}, two, QRect(-3160, 1056, 3200, 1080));
}

void TestOuterGeometry::storedBoundsBroughtOntoTheDesktop()
{
    QFETCH(QList<qint64>, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, outer);
    const OuterGeometry::Desktop desktop {screens, QSize(120, 80), 24};
    QCOMPARE(OuterGeometry::bounded(stored[0], stored[1], stored[2], stored[3], desktop), outer);
}

QTEST_GUILESS_MAIN(TestOuterGeometry)
#include "TestOuterGeometry.moc"
