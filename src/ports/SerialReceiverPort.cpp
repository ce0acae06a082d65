#include "ports/SerialReceiverPort.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QMetaObject>

#include "ports/PortDiagnosis.h"
#include "ports/SerialHangUp.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 InputQueueBytes = 1024;
// While a write waits, input is taken in so the write can go on; what is taken in is kept up to this
// many bytes, and what comes beyond it is dropped, as a driver drops what overflows its queue.
constexpr qsizetype HeldInputBytes = 16 * 1024;
// How much the port takes in at a time while a write waits, before it is moved to the held input.
constexpr qint64 WriteTimeReadChunk = 4096;
constexpr qint64 WriteTimePerByteMs = 100;
constexpr qint64 WriteTimeBaseMs = 1000;

} // namespace

SerialReceiverPort::SerialReceiverPort()
{
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port, [this](QSerialPort::SerialPortError error) {
        noteError(error);
    });
}

SerialReceiverPort::~SerialReceiverPort()
{
    close();
}

bool SerialReceiverPort::open(const QString& name, int baudRate)
{
    close();
    m_name = name;
    // QSerialPort would turn an empty name into the device folder itself.
    if (name.isEmpty()) {
        return false;
    }
    m_port.setPortName(name);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(InputQueueBytes);
    if (!m_port.open(QIODevice::ReadWrite)) {
        return false;
    }
    // A line without modem control (a pseudo-terminal, some adapters) refuses these; that is no fault.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    return true;
}

bool SerialReceiverPort::isOpen() const
{
    return m_port.isOpen() || m_lost;
}

void SerialReceiverPort::noteError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError && error != QSerialPort::WriteError) {
        return;
    }
    if (!m_port.isOpen() || m_lost) {
        return;
    }
    if (error != QSerialPort::WriteError && serialReadFoundNothing(m_port)) {
        // The live line had nothing to read: no error at all, so the call under way goes on.
        m_port.clearError();
        return;
    }
    m_lost = true;
    // A line that hung up stays readable with nothing to read, and the port's notifier would take
    // it up again and again: the device is let go, once this notice is over.
    QMetaObject::invokeMethod(
        &m_port, [this] { dropLostLine(); }, Qt::QueuedConnection);
}

void SerialReceiverPort::dropLostLine()
{
    if (m_lost && m_port.isOpen()) {
        m_port.close();
        m_port.clearError();
    }
}

bool SerialReceiverPort::lineLost() const
{
    // With its input queue full the port stops reading and sees no hang-up; the line tells at once.
    return m_lost || (m_port.isOpen() && serialLineHungUp(m_port));
}

void SerialReceiverPort::moveToThread(QThread* thread)
{
    m_port.moveToThread(thread);
}

bool SerialReceiverPort::deviceMissing() const
{
    return !m_name.isEmpty() && probeSerialPort(m_name).state == PortProbe::State::Missing;
}

QString SerialReceiverPort::openFailureReason() const
{
    return m_name.isEmpty() ? QString() : portFailureReason(probeSerialPort(m_name));
}

void SerialReceiverPort::write(const QByteArray& data)
{
    requireOpen();
    if (m_port.write(data) != data.size()) {
        fail();
    }
    // While it waits for a write, QSerialPort takes in input first and stalls for good once its
    // read buffer is full (a receiver streaming position sentences fills it between the lists), so
    // input is taken in a chunk at a time and moved to the held input while a write waits.
    m_port.setReadBufferSize(WriteTimeReadChunk);
    try {
        waitUntilWritten(QDeadlineTimer(WriteTimePerByteMs * data.size() + WriteTimeBaseMs));
    } catch (const PortError&) {
        m_port.setReadBufferSize(InputQueueBytes);
        throw;
    }
    m_port.setReadBufferSize(InputQueueBytes);
}

void SerialReceiverPort::waitUntilWritten(const QDeadlineTimer& deadline)
{
    while (m_port.bytesToWrite() > 0) {
        if (m_port.waitForBytesWritten(int(deadline.remainingTime()))) {
            continue;
        }
        const QSerialPort::SerialPortError error = m_port.error();
        if (error == QSerialPort::TimeoutError || deadline.hasExpired()) {
            // The write is over when its time is; what is left is not sent later.
            m_port.clear(QSerialPort::Output);
            m_port.clearError();
            return;
        }
        if (error != QSerialPort::NoError) {
            fail();
        }
        holdInput();
    }
}

void SerialReceiverPort::holdInput()
{
    const QByteArray input = m_port.readAll();
    m_heldInput.append(input.left(std::max<qsizetype>(0, HeldInputBytes - m_heldInput.size())));
}

QByteArray SerialReceiverPort::read(int maxBytes)
{
    requireOpen();
    if (!m_port.waitForReadyRead(0)) {
        const QSerialPort::SerialPortError error = m_port.error();
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
            fail();
        }
        m_port.clearError();
    }
    QByteArray result = m_heldInput.left(maxBytes);
    m_heldInput.remove(0, result.size());
    result += m_port.read(maxBytes - result.size());
    // On Windows a read that the full input queue stopped starts again only when asked to, which
    // setting the queue's size does: without it a receiver that filled the queue once is never heard
    // again, and reads as silent.
    m_port.setReadBufferSize(InputQueueBytes + 1);
    m_port.setReadBufferSize(InputQueueBytes);
    return result;
}

void SerialReceiverPort::close()
{
    m_heldInput.clear();
    if (m_port.isOpen()) {
        // Only what came in is thrown away: a command already written may still wait in the system's
        // queue for the line (or, on a pseudo-terminal, for the other side), and flushing that would
        // lose the last "SendAfter" command.
        m_port.clear(QSerialPort::Input);
        m_port.close();
    }
    // Only now: a line that hung up reports the failure to restore its settings while it closes.
    m_lost = false;
    m_port.clearError();
}

void SerialReceiverPort::requireOpen()
{
    if (m_lost && !m_port.isOpen()) {
        throw PortError::lineLost();
    }
    if (!m_port.isOpen()) {
        throw PortError::closed();
    }
    m_port.clearError();
}

void SerialReceiverPort::fail()
{
    // A line that hangs up (the adapter pulled out) reads as an end of file, after which the
    // system's error text is stale; the kind of error is what is worth telling.
    switch (m_port.error()) {
    case QSerialPort::ResourceError:
        throw PortError::lineLost();
    case QSerialPort::ReadError:
        throw PortError(u"błąd odczytu"_s);
    case QSerialPort::WriteError:
        throw PortError(u"błąd zapisu"_s);
    default:
        throw PortError(m_port.errorString());
    }
}
