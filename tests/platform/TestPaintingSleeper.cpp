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
    void wakeEndsThePause();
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

void TestPaintingSleeper::wakeEndsThePause()
{
    // A handler run during the pause ends it: the program is asked to end.
    PaintingSleeper sleeper;
    QTimer::singleShot(50, [&sleeper] { sleeper.wake(); });
    QElapsedTimer clock;
    clock.start();
    sleeper.sleep(60000);
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    // Nothing under way: nothing to end, and the next pause is whole.
    sleeper.wake();
    clock.restart();
    sleeper.sleep(100);
    QVERIFY(clock.elapsed() >= 90);
}

QTEST_MAIN(TestPaintingSleeper)
#include "TestPaintingSleeper.moc"
