#include "configurator/TReceiverCheck.h"

#include <utility>

#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStringList>
#include <QTime>

#include "configurator/ScreenReader.h"
#include "configurator/SingleLine.h"
#include "receiver/SentenceChecksum.h"
#include "settings/TextCodec.h"
#include "widgets/WindowFont.h"

#include "ui_TReceiverCheck.h"

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

// The log keeps this many entries; older ones go.
constexpr int LogEntries = 2000;
constexpr int LookPeriodMs = 500;
constexpr int AnnouncementDelayMs = 1500;

const QString Green = u"#1a7f1a"_s;
const QString Red = u"#b00020"_s;
const QString Brown = u"#8a5a00"_s;
const QString NoPortText = u"Nie wybrano portu."_s;

QString terminatorName(const QByteArray& terminator)
{
    if (terminator == "\r\n") {
        return u"CR+LF"_s;
    }
    if (terminator == "\r") {
        return u"CR"_s;
    }
    if (terminator == "\n") {
        return u"LF"_s;
    }
    return u"brak"_s;
}

// A command as typed or stored, as text a user can read: control characters shown as dots.
QString readable(const QByteArray& bytes)
{
    QString text = textFromBytes(bytes);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != u'\t') {
            c = u'·';
        }
    }
    return text;
}

// A text as a screen reader need hear it once: the same with other numbers is no news.
QString withoutNumbers(const QString& text)
{
    QString kind = text;
    kind.removeIf([](QChar c) { return c.isDigit(); });
    return kind;
}

} // namespace

TReceiverCheck::TReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TReceiverCheck>())
    , m_check(new ReceiverCheck(port, plan, this))
    , m_catalogue(new QMenu(this))
    , m_announcer(new Announcer(this))
{
    ui->setupUi(this);
    setUpWindow(plan);
    followLog();
    connectCheck();
    connectControls();
    noteChecksums(plan.before);
    noteChecksums(plan.after);
    showStage(ReceiverCheck::Stage::NotStarted);
    showState();
    ui->Command->setFocus();
}

TReceiverCheck::~TReceiverCheck() = default;

void TReceiverCheck::setUpWindow(const CheckPlan& plan)
{
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    applyWindowFont(this);
    m_clock.start();
    ui->Line->setText(plan.line.portName.isEmpty()
                          ? NoPortText
                          : u"Port %1, %2 b/s, zakończenie wiersza: %3"_s.arg(plan.line.portName,
                                                                              QString::number(plan.line.baudRate),
                                                                              terminatorName(plan.line.terminator)));
    QFont bold = ui->Recognition->font();
    bold.setBold(true);
    ui->Recognition->setFont(bold);
    ui->Proof->setFont(bold);
    ui->Log->setMaximumBlockCount(LogEntries);
    ui->Log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    keepFirstLineOnly(ui->Command);
    m_catalogue->setToolTipsVisible(true);
    sayActiveEntryOnOpening(m_catalogue);
    ui->Catalogue->setMenu(m_catalogue);
    // Offered once the receiver is recognised.
    ui->Catalogue->setEnabled(false);
    m_look.setInterval(LookPeriodMs);
    m_switchTips[0] = ui->SwitchOn->toolTip();
    m_switchTips[1] = ui->SwitchOff->toolTip();
    m_announceLater.setSingleShot(true);
    m_announceLater.setInterval(AnnouncementDelayMs);
    connect(&m_announceLater, &QTimer::timeout, this, [this] {
        m_announcer->announce(QStringList(m_news.begin(), m_news.end()).join(u"; "_s));
        m_news.clear();
    });
}

void TReceiverCheck::followLog()
{
    // Only the user's own scrolling decides: what the box does by itself (an entry in, the oldest
    // out, a new height when a label beside it grows) would otherwise leave the end out of sight
    // for good. The slider moves after it tells of the action, so it is looked at afterwards.
    QScrollBar* bar = ui->Log->verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
        QTimer::singleShot(0, this, [this, bar] { m_logFollows = bar->value() == bar->maximum(); });
    });
    connect(bar, &QAbstractSlider::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_logFollows) {
            bar->setValue(maximum);
        }
    });
    // Back at the end by any way, it follows again.
    connect(bar, &QAbstractSlider::valueChanged, this, [this, bar](int value) {
        m_logFollows = m_logFollows || value == bar->maximum();
    });
    // A read-only box takes no keys that move in it: Ctrl+End and Ctrl+Home do here.
    ui->Log->installEventFilter(this);
}

bool TReceiverCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Log && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QScrollBar* bar = ui->Log->verticalScrollBar();
        if (key->matches(QKeySequence::MoveToEndOfDocument)) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        }
        if (key->matches(QKeySequence::MoveToStartOfDocument)) {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TReceiverCheck::connectCheck()
{
    connect(m_check, &ReceiverCheck::stageChanged, this, &TReceiverCheck::showStage);
    connect(m_check, &ReceiverCheck::openFailed, this, [this](const QString& text) { log(u"!"_s, text, Red, true); });
    connect(m_check, &ReceiverCheck::portFailed, this, [this](const QString& text) { log(u"!"_s, text, Red, true); });
    connect(
        m_check, &ReceiverCheck::commandRefused, this, [this](const QString& text) { log(u"?"_s, text, Brown, true); });
    connect(m_check, &ReceiverCheck::opened, this, &TReceiverCheck::showOpened);
    connect(m_check, &ReceiverCheck::commandSent, this, &TReceiverCheck::showCommandSent);
    connect(m_check, &ReceiverCheck::received, this, &TReceiverCheck::showReceived);
    connect(m_check, &ReceiverCheck::answered, this, [this](const QString& text) { log(u"✔"_s, text, Green, true); });
    connect(m_check, &ReceiverCheck::listSent, this, &TReceiverCheck::showListSent);
    connect(m_check, &ReceiverCheck::ended, this, [this] {
        if (m_closeAsked) {
            QDialog::reject();
        }
    });
}

void TReceiverCheck::connectControls()
{
    connect(ui->Command, &QLineEdit::returnPressed, this, &TReceiverCheck::sendByHand);
    connect(ui->Send, &QPushButton::clicked, this, &TReceiverCheck::sendByHand);
    connect(ui->SwitchOn, &QPushButton::clicked, this, [this] { m_check->sendListNow(CommandList::Before); });
    connect(ui->SwitchOff, &QPushButton::clicked, this, [this] { m_check->sendListNow(CommandList::After); });
    connect(ui->Close, &QPushButton::clicked, this, &TReceiverCheck::reject);
    connect(&m_look, &QTimer::timeout, this, &TReceiverCheck::look);
}

void TReceiverCheck::start()
{
    m_check->start();
}

void TReceiverCheck::setLists(const QByteArrayList& before, const QByteArrayList& after)
{
    m_check->setLists(before, after);
    log(u"·"_s,
        u"Polecenia w oknie konfiguratora (zapisywane dopiero przyciskiem OK): %1: %2, %3: %4."_s.arg(
            commandListCaption(CommandList::Before),
            QString::number(before.size()),
            commandListCaption(CommandList::After),
            QString::number(after.size())));
    showStage(m_check->stage());
}

bool TReceiverCheck::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        m_readWithWindow = true;
    }
    return QDialog::event(event);
}

void TReceiverCheck::reject()
{
    if (m_check->stage() == ReceiverCheck::Stage::Ended) {
        QDialog::reject();
        return;
    }
    m_closeAsked = true;
    m_check->finish();
}

void TReceiverCheck::noteChecksums(const QByteArrayList& commands)
{
    for (const QByteArray& command : commands) {
        noteChecksum(command);
    }
}

void TReceiverCheck::noteChecksum(const QByteArray& command)
{
    const QString problem = checksumProblemText(checkSentence(command), readable(command));
    if (!problem.isEmpty()) {
        log(u"?"_s, problem, Brown, true);
    }
}

void TReceiverCheck::showStage(ReceiverCheck::Stage stage)
{
    using Stage = ReceiverCheck::Stage;
    static const QHash<Stage, QString> texts = {
        {Stage::NotStarted, u"Otwieranie portu…"_s},
        {Stage::Opening, u"Otwieranie portu…"_s},
        {Stage::SendingBefore, u"Wysyłanie poleceń przed uruchomieniem aplikacji…"_s},
        {Stage::Listening, u"Port otwarty: widać wszystko, co przysyła odbiornik."_s},
        {Stage::SwitchingOff, u"Wysyłanie poleceń po zamknięciu aplikacji; port zostaje otwarty…"_s},
        {Stage::SendingAfter, u"Wysyłanie poleceń po zamknięciu aplikacji… Zamknij ponownie, aby przerwać."_s},
        {Stage::Ended, u"Port zamknięty."_s},
    };
    const bool changed = ui->Status->text() != texts.value(stage);
    ui->Status->setText(texts.value(stage));
    const bool listening = stage == Stage::Listening;
    const CheckPlan& plan = m_check->plan();
    ui->Command->setEnabled(listening);
    ui->Send->setEnabled(listening);
    ui->SwitchOn->setEnabled(listening && !plan.before.isEmpty());
    ui->SwitchOff->setEnabled(listening && !plan.after.isEmpty());
    // Why a button stays grey with the port open.
    static const QString emptyList = u"Nie ma czego wysłać: lista poleceń %1 jest pusta albo niezaznaczona."_s;
    ui->SwitchOn->setToolTip(plan.before.isEmpty() ? emptyList.arg(commandListCaption(CommandList::Before))
                                                   : m_switchTips[0]);
    ui->SwitchOff->setToolTip(plan.after.isEmpty() ? emptyList.arg(commandListCaption(CommandList::After))
                                                   : m_switchTips[1]);
    if (listening && changed && !ui->Log->hasFocus()) {
        // The box was disabled while the list went out, which took the focus from it.
        ui->Command->setFocus();
    }
    ui->Close->setText(stage == Stage::SendingAfter ? u"Zamknij teraz"_s : u"Zamknij"_s);
    if (stage == Stage::Ended && changed) {
        m_look.stop();
        showState();
        // A port never opened is not closed either: its failure has been told.
        if (m_portOpened) {
            log(u"·"_s, texts.value(stage));
        }
    }
}

void TReceiverCheck::showOpened()
{
    m_watch.opened(now());
    m_portOpened = true;
    log(u"·"_s, u"Port otwarty."_s);
    m_look.start();
}

void TReceiverCheck::showCommandSent(const QByteArray& stored, const QByteArray& written)
{
    m_watch.commandSent(stored, written);
    log(u"→"_s, readable(stored), QString(), true);
    for (const CatalogueEntry& entry : builtInCatalogue()) {
        if (!entry.portWakes && entry.command == stored) {
            log(u"!"_s, u"%1: %2"_s.arg(entry.title, entry.description), Brown, true);
            break;
        }
    }
}

void TReceiverCheck::showReceived(const QByteArray& bytes)
{
    showEntries(m_watch.take(bytes, now()));
    showState();
    askWhoItIs();
}

void TReceiverCheck::askWhoItIs()
{
    if (m_check->stage() != ReceiverCheck::Stage::Listening) {
        return;
    }
    const QList<IdentityQuery> queries = m_watch.queriesDue(now());
    if (queries.isEmpty()) {
        return;
    }
    log(u"·"_s, u"Pytanie odbiornika o model i oprogramowanie; nie zmienia jego ustawień."_s);
    for (const IdentityQuery& query : queries) {
        m_check->sendQuery(query);
    }
}

void TReceiverCheck::showListSent(CommandList list)
{
    m_watch.listSent(list, now());
    if (switchesOff(list)) {
        log(u"·"_s,
            u"Polecenia %1 wysłane; port zostaje otwarty, by sprawdzić, czy odbiornik ucichnie."_s.arg(
                commandListCaption(list)));
    }
    showState();
}

void TReceiverCheck::showEntries(const QList<ReceiverWatch::Entry>& entries)
{
    for (const ReceiverWatch::Entry& entry : entries) {
        switch (entry.kind) {
        case ReceiverWatch::Entry::Kind::Received:
            log(u"←"_s, entry.text, entry.good ? Green : QString(), entry.good);
            break;
        case ReceiverWatch::Entry::Kind::Answer:
            log(entry.good ? u"✔"_s : u"✘"_s, entry.text, entry.good ? Green : Red, true);
            break;
        case ReceiverWatch::Entry::Kind::Skipped:
            log(u"…"_s, u"pominięto wierszy: %1"_s.arg(entry.text), Brown);
            break;
        }
    }
}

void TReceiverCheck::look()
{
    showEntries(m_watch.settle(now()));
    showState();
    askWhoItIs();
}

void TReceiverCheck::showState()
{
    const qint64 at = now();
    const bool open = m_look.isActive();
    ui->Recognition->setText(m_watch.recognition());
    ui->Rate->setText(open ? m_watch.rate(at) : u"–"_s);
    ui->Fix->setText(m_watch.fix(at));
    ui->Satellites->setText(m_watch.satellites(at));
    ui->LastPosition->setText(m_watch.lastPosition());
    ui->Proof->setText(m_watch.proof(at));
    // A screen reader reads a caption of one word apart from its value, or drops it.
    const std::pair<QLabel*, QLabel*> captioned[] = {
        {ui->RateLabel, ui->Rate},
        {ui->FixLabel, ui->Fix},
        {ui->SatellitesLabel, ui->Satellites},
        {ui->LastPositionLabel, ui->LastPosition},
    };
    for (const auto& [caption, value] : captioned) {
        // Set only when it changes: each setting is an event that a screen reader has to take in.
        const QString name = caption->text() + u' ' + value->text();
        if (value->accessibleName() != name) {
            value->setAccessibleName(name);
        }
    }
    // Told a moment later, together: a screen reader drops what comes amid the flood of events
    // that the receiver's answers raise in the log.
    const std::pair<int, QString> news[] = {
        {0, changed(m_heardRate, ui->Rate->accessibleName())},
        {1, changed(m_heardFix, ui->Fix->accessibleName())},
        {2, changed(m_heardProof, ui->Proof->text())},
    };
    for (const auto& [slot, text] : news) {
        if (!text.isEmpty()) {
            m_news.insert(slot, text);
            if (!m_announceLater.isActive()) {
                m_announceLater.start();
            }
        }
    }
    ui->Sentences->setText(u"Zdania NMEA z poprawną sumą kontrolną: %1, z błędną: %2"_s.arg(m_watch.goodSentences())
                               .arg(m_watch.badSentences()));
    noteRecognised();
}

QString TReceiverCheck::changed(QString& heard, const QString& text)
{
    const QString kind = withoutNumbers(text);
    const bool news = kind != withoutNumbers(heard);
    heard = text;
    // What the window shows as it becomes active is read with the window; what changes later is
    // announced.
    return news && m_readWithWindow ? text : QString();
}

void TReceiverCheck::noteRecognised()
{
    if (m_watch.family() == ReceiverFamily::Unknown || m_watch.recognition() == m_recognition) {
        return;
    }
    m_recognition = m_watch.recognition();
    log(u"·"_s, m_recognition, QString(), true);
    offerCatalogue();
}

void TReceiverCheck::offerCatalogue()
{
    const CatalogueOffer offer = offerFor(builtInCatalogue(), m_watch.family(), m_watch.identity());
    const QList<CatalogueEntry>& entries = offer.entries;
    m_catalogue->clear();
    ui->Catalogue->setEnabled(!entries.isEmpty());
    ui->Catalogue->setToolTip(u"Polecenia włączające i wyłączające odbiornik %1, do list okna konfiguratora"_s.arg(
        familyName(m_watch.family())));
    QStringList makers;
    for (const CatalogueEntry& entry : entries) {
        if (!makers.contains(entry.family)) {
            makers.append(entry.family);
        }
    }
    for (const QString& maker : std::as_const(makers)) {
        QList<CatalogueEntry> ofMaker;
        QStringList before;
        QStringList after;
        for (const CatalogueEntry& entry : entries) {
            if (entry.family == maker) {
                ofMaker.append(entry);
                (switchesOff(entry.list) ? after : before).append(entry.title);
            }
        }
        m_catalogue->addSection(maker);
        QAction* all = m_catalogue->addAction(u"Wszystkie polecenia: %1"_s.arg(maker));
        all->setToolTip(
            u"Do listy poleceń %1: %2. Do listy poleceń %3: %4."_s.arg(commandListCaption(CommandList::Before),
                                                                       before.join(u", "_s),
                                                                       commandListCaption(CommandList::After),
                                                                       after.join(u", "_s)));
        connect(all, &QAction::triggered, this, [this, ofMaker] { emit catalogueEntriesChosen(ofMaker); });
        for (const CatalogueEntry& entry : std::as_const(ofMaker)) {
            QAction* one = m_catalogue->addAction(u"%1 – %2"_s.arg(entry.title, commandListCaption(entry.list)));
            one->setToolTip(entry.description);
            connect(one, &QAction::triggered, this, [this, entry] { emit catalogueEntriesChosen({entry}); });
        }
    }
    if (offer.leftOut.isEmpty()) {
        return;
    }
    // Shown, greyed, with the reason: the user who knows the command looks for it here.
    m_catalogue->addSection(u"Pominięte dla tego odbiornika"_s);
    for (const CatalogueOffer::LeftOut& left : offer.leftOut) {
        QAction* one = m_catalogue->addAction(left.entry.title);
        one->setEnabled(false);
        one->setToolTip(left.reason);
        log(u"·"_s, u"Pominięte polecenie „%1”: %2"_s.arg(left.entry.title, left.reason), Brown);
    }
}

void TReceiverCheck::log(const QString& mark, const QString& text, const QString& colour, bool bold)
{
    QString style = u"white-space:pre"_s;
    if (!colour.isEmpty()) {
        style += u";color:"_s + colour;
    }
    if (bold) {
        style += u";font-weight:bold"_s;
    }
    // A text of several lines (a port that did not open, with its reason) keeps its lines.
    const QString lines = text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
    ui->Log->appendHtml(u"<p style=\"%1\">%2 %3 %4</p>"_s.arg(
        style, QTime::currentTime().toString(u"HH:mm:ss.zzz"_s), mark.toHtmlEscaped(), lines));
    if (m_logFollows) {
        QScrollBar* bar = ui->Log->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void TReceiverCheck::sendByHand()
{
    const QByteArray command = bytesFromText(ui->Command->text());
    if (command.isEmpty() || m_check->stage() != ReceiverCheck::Stage::Listening) {
        return;
    }
    noteChecksum(command);
    m_check->sendByHand(command);
    ui->Command->clear();
}

} // namespace Configurator
