#pragma once

#include <QDialog>

#include "configurator/ReceiverCheck.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ReceiverPort;

namespace Configurator {

// The receiver check: runs the launcher's exchange with what stands in the configurator's window
// and shows it live: each command sent, each line received with its time, the launcher's
// announcement of an answer, the count of position sentences by their checksums, and the faults.
// A command can be typed and sent by hand. Closing sends the after-list as the launcher's end
// does, then closes the port; closing again meanwhile ends at once. It writes no setting.
class TReceiverCheck final : public QDialog
{
    Q_OBJECT

public:
    TReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QWidget* parent = nullptr);

    // Starts the exchange once the window is on screen.
    void start();
    ReceiverCheck::Stage stage() const { return m_check->stage(); }

    void reject() override;

private:
    void noteChecksums(const QByteArrayList& commands);
    void noteChecksum(const QByteArray& command);
    void showStage(ReceiverCheck::Stage stage);
    void showLines(const QByteArrayList& lines);
    void log(const QString& mark, const QString& text, const QString& colour = QString(), bool bold = false);
    void sendByHand();

    ReceiverCheck* m_check;
    QLabel* m_status;
    QLabel* m_sentences;
    QPlainTextEdit* m_log;
    QLineEdit* m_command;
    QPushButton* m_send;
    QPushButton* m_close;
    int m_goodSentences = 0;
    int m_badSentences = 0;
    bool m_closeAsked = false;
};

} // namespace Configurator
