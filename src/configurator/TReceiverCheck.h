#pragma once

#include <memory>

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QTimer>

#include "configurator/ReceiverCheck.h"
#include "configurator/ReceiverWatch.h"
#include "receiver/CommandCatalogue.h"

class QMenu;
class ReceiverPort;

namespace Configurator {

namespace Ui {
class TReceiverCheck;
}

class Announcer;

// The receiver check: runs the launcher's exchange with what stands in the configurator's window
// and shows it live: each command sent; what the receiver sends, lines as text and binary frames in
// hexadecimal; its answers in words beside the commands; which receiver it is and its state at a
// glance; the launcher's announcement of an answer and the faults. A command can be typed and sent
// by hand, and either list sent now, after which the window tells whether the receiver went quiet
// or began to send. The catalogue's commands for the receiver recognised are offered for the
// configurator's lists. Closing sends the after-list as the launcher's end does, unless it went out
// already, then closes the port; closing again meanwhile ends at once. It writes no setting.
class TReceiverCheck final : public QDialog
{
    Q_OBJECT

public:
    TReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QWidget* parent = nullptr);
    ~TReceiverCheck() override;

    // Starts the exchange once the window is on screen.
    void start();
    ReceiverCheck::Stage stage() const { return m_check->stage(); }
    // The configurator's lists as they stand now: what the check sends from now on.
    void setLists(const QByteArrayList& before, const QByteArrayList& after);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

signals:
    // Entries of the catalogue chosen for the configurator's lists.
    void catalogueEntriesChosen(const QList<CatalogueEntry>& entries);

private:
    void setUpWindow(const CheckPlan& plan);
    void followLog();
    void connectCheck();
    void connectControls();

    void noteChecksums(const QByteArrayList& commands);
    void noteChecksum(const QByteArray& command);
    void showStage(ReceiverCheck::Stage stage);
    void showOpened();
    void showCommandSent(const QByteArray& stored, const QByteArray& written);
    void showReceived(const QByteArray& bytes);
    void showListSent(CommandList list);
    void showEntries(const QList<ReceiverWatch::Entry>& entries);
    // The state at a glance, and what the stream held once the line fell silent.
    void look();
    void showState();
    // The text, when it says something other than what was heard, for a screen reader to announce;
    // otherwise empty.
    QString changed(QString& heard, const QString& text);
    // Once the receiver is recognised, and again once it has said who it is: said in the log, and
    // the catalogue's commands that work on it offered.
    void noteRecognised();
    void offerCatalogue();
    // Asks the receiver who it is, once the time for it has come.
    void askWhoItIs();
    void log(const QString& mark, const QString& text, const QString& colour = QString(), bool bold = false);
    void sendByHand();
    qint64 now() const { return m_clock.elapsed(); }

    std::unique_ptr<Ui::TReceiverCheck> ui;
    ReceiverCheck* m_check;
    ReceiverWatch m_watch;
    QMenu* m_catalogue;
    Announcer* m_announcer;
    QString m_heardRate;
    QString m_heardFix;
    QString m_heardProof;
    // What is to be announced, by the line of the window it comes from.
    QMap<int, QString> m_news;
    QTimer m_announceLater;
    // Once the window has been active: what changes now is no longer read with the window.
    bool m_readWithWindow = false;
    QElapsedTimer m_clock;
    QTimer m_look;
    // What the log last said of the receiver's identity.
    QString m_recognition;
    bool m_portOpened = false;
    bool m_closeAsked = false;
    // The log keeps its newest entry in sight until the user scrolls away from the end.
    bool m_logFollows = true;
    // The switch buttons' own tooltips, for when their lists are not empty.
    QString m_switchTips[2];
};

} // namespace Configurator
