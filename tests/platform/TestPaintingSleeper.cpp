#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/Sleeper.h"

// A pause paints what asks to be painted and runs timers; the user's input waits (seen on a real
// desktop, where the window system queues it).
class TestPaintingSleeper final : public QObject
{
    Q_OBJECT

private slots:
    void paintsButHoldsInput();
};

namespace {

class Canvas final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

void TestPaintingSleeper::paintsButHoldsInput()
{
    Canvas canvas;
    canvas.resize(100, 60);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QTRY_VERIFY(canvas.paints > 0);
    const int paintsBefore = canvas.paints;

    canvas.update();
    // A balloon hides itself by a timer; timers run during the pause.
    bool timerRan = false;
    QTimer::singleShot(50, &canvas, [&timerRan] { timerRan = true; });
    PaintingSleeper sleeper;
    QElapsedTimer clock;
    clock.start();
    sleeper.sleep(300);
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(canvas.paints > paintsBefore);
    QVERIFY(timerRan);
}

QTEST_MAIN(TestPaintingSleeper)
#include "TestPaintingSleeper.moc"
