#include "configurator/TReceiverCheck.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "configurator/SingleLine.h"
#include "receiver/ReceiverExchange.h"
#include "receiver/SentenceChecksum.h"
#include "settings/TextCodec.h"
#include "widgets/WindowFont.h"

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

// The log keeps this many entries; older ones go.
constexpr int LogEntries = 2000;
// Of the lines that come in at one look, this many are shown; the rest are counted only.
constexpr int LinesShownAtOnce = 100;

const QString Green = u"#1a7f1a"_s;
const QString Red = u"#b00020"_s;
const QString Brown = u"#8a5a00"_s;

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

// Received bytes as text a user can read: control characters shown as dots.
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

} // namespace

TReceiverCheck::TReceiverCheck(ReceiverPort& port, const CheckPlan& plan, QWidget* parent)
    : QDialog(parent)
    , m_check(new ReceiverCheck(port, plan, this))
    , m_status(new QLabel(this))
    , m_sentences(new QLabel(this))
    , m_log(new QPlainTextEdit(this))
    , m_command(new QLineEdit(this))
    , m_send(new QPushButton(u"Wyślij"_s, this))
    , m_close(new QPushButton(u"Zamknij"_s, this))
{
    setWindowTitle(u"Sprawdzanie odbiornika GPS"_s);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    applyWindowFont(this);
    resize(560, 420);

    auto* line
        = new QLabel(u"Port %1, %2 b/s, zakończenie wiersza: %3"_s.arg(
                         plan.line.portName, QString::number(plan.line.baudRate), terminatorName(plan.line.terminator)),
                     this);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setObjectName(u"Status"_s);
    m_sentences->setObjectName(u"Sentences"_s);
    m_log->setObjectName(u"Log"_s);
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(LogEntries);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_command->setObjectName(u"Command"_s);
    m_command->setToolTip(u"Polecenie wysyłane do odbiornika po naciśnięciu Enter, z wybranym zakończeniem wiersza"_s);
    keepFirstLineOnly(m_command);
    m_send->setObjectName(u"Send"_s);
    m_send->setToolTip(u"Wysyła wpisane polecenie do odbiornika"_s);
    m_close->setObjectName(u"Close"_s);
    m_close->setToolTip(u"Wysyła polecenia po zamknięciu aplikacji, jeśli są zaznaczone, i zamyka port"_s);
    // Enter sends the typed command; only Escape and the close button close.
    for (QPushButton* button : {m_send, m_close}) {
        button->setAutoDefault(false);
    }

    auto* commandLabel = new QLabel(u"&Polecenie:"_s, this);
    commandLabel->setBuddy(m_command);
    auto* handRow = new QHBoxLayout;
    handRow->addWidget(commandLabel);
    handRow->addWidget(m_command, 1);
    handRow->addWidget(m_send);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_sentences, 1);
    bottomRow->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(m_status);
    layout->addWidget(m_log, 1);
    layout->addLayout(handRow);
    layout->addLayout(bottomRow);
    setTabOrder(m_command, m_send);
    setTabOrder(m_send, m_close);
    setTabOrder(m_close, m_log);

    connect(m_check, &ReceiverCheck::stageChanged, this, &TReceiverCheck::showStage);
    connect(m_check, &ReceiverCheck::openFailed, this, [this](const QString& text) { log(u"!"_s, text, Red, true); });
    connect(m_check, &ReceiverCheck::portFailed, this, [this](const QString& text) { log(u"!"_s, text, Red, true); });
    connect(
        m_check, &ReceiverCheck::commandRefused, this, [this](const QString& text) { log(u"?"_s, text, Brown, true); });
    connect(m_check, &ReceiverCheck::opened, this, [this] { log(u"·"_s, u"Port otwarty."_s); });
    connect(m_check, &ReceiverCheck::commandSent, this, [this](const QByteArray& command) {
        log(u"→"_s, readable(command), QString(), true);
    });
    connect(m_check, &ReceiverCheck::linesReceived, this, &TReceiverCheck::showLines);
    connect(m_check, &ReceiverCheck::answered, this, [this](const QString& text) { log(u"✔"_s, text, Green, true); });
    connect(m_check, &ReceiverCheck::ended, this, [this] {
        if (m_closeAsked) {
            QDialog::reject();
        }
    });
    connect(m_command, &QLineEdit::returnPressed, this, &TReceiverCheck::sendByHand);
    connect(m_send, &QPushButton::clicked, this, &TReceiverCheck::sendByHand);
    connect(m_close, &QPushButton::clicked, this, &TReceiverCheck::reject);

    noteChecksums(plan.before);
    noteChecksums(plan.after);
    showStage(ReceiverCheck::Stage::NotStarted);
    showLines({});
    m_command->setFocus();
}

void TReceiverCheck::start()
{
    m_check->start();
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
    const SentenceChecksum sum = checkSentence(command);
    const QString text = readable(command);
    const QString expected = QString::fromLatin1(sum.expected);
    switch (sum.state) {
    case SentenceChecksum::State::Missing:
        log(u"?"_s,
            u"Polecenie „%1” nie ma sumy kontrolnej: powinno kończyć się na „*%2”."_s.arg(text, expected),
            Brown,
            true);
        break;
    case SentenceChecksum::State::Wrong:
        log(u"?"_s,
            u"Polecenie „%1” ma błędną sumę kontrolną „*%2”: prawidłowa to „*%3”."_s.arg(
                text, QString::fromLatin1(sum.found), expected),
            Brown,
            true);
        break;
    case SentenceChecksum::State::NotASentence:
    case SentenceChecksum::State::Good:
        break;
    }
}

void TReceiverCheck::showStage(ReceiverCheck::Stage stage)
{
    static const QHash<ReceiverCheck::Stage, QString> texts = {
        {ReceiverCheck::Stage::NotStarted, u"Otwieranie portu…"_s},
        {ReceiverCheck::Stage::Opening, u"Otwieranie portu…"_s},
        {ReceiverCheck::Stage::SendingBefore, u"Wysyłanie poleceń przed uruchomieniem aplikacji…"_s},
        {ReceiverCheck::Stage::Listening, u"Port otwarty: widać wszystko, co przysyła odbiornik."_s},
        {ReceiverCheck::Stage::SendingAfter,
         u"Wysyłanie poleceń po zamknięciu aplikacji… Zamknij ponownie, aby przerwać."_s},
        {ReceiverCheck::Stage::Ended, u"Port zamknięty."_s},
    };
    m_status->setText(texts.value(stage));
    const bool listening = stage == ReceiverCheck::Stage::Listening;
    m_command->setEnabled(listening);
    m_send->setEnabled(listening);
    if (listening) {
        // The box was disabled while the list went out, which took the focus from it.
        m_command->setFocus();
    }
    m_close->setText(stage == ReceiverCheck::Stage::SendingAfter ? u"Zamknij teraz"_s : u"Zamknij"_s);
    if (stage == ReceiverCheck::Stage::Ended) {
        log(u"·"_s, texts.value(stage));
    }
}

void TReceiverCheck::showLines(const QByteArrayList& lines)
{
    int shown = 0;
    for (const QByteArray& line : lines) {
        const SentenceChecksum sum = checkSentence(line);
        if (sum.state == SentenceChecksum::State::Good) {
            ++m_goodSentences;
        } else if (sum.state != SentenceChecksum::State::NotASentence) {
            ++m_badSentences;
        }
        if (shown++ < LinesShownAtOnce) {
            const bool answer = isAnswered(line);
            log(u"←"_s, readable(line), answer ? Green : QString(), answer);
        }
    }
    if (shown > LinesShownAtOnce) {
        log(u"…"_s, u"pominięto wierszy: %1"_s.arg(shown - LinesShownAtOnce), Brown);
    }
    m_sentences->setText(
        u"Zdania NMEA z poprawną sumą kontrolną: %1, z błędną: %2"_s.arg(m_goodSentences).arg(m_badSentences));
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
    m_log->appendHtml(u"<p style=\"%1\">%2 %3 %4</p>"_s.arg(
        style, QTime::currentTime().toString(u"HH:mm:ss.zzz"_s), mark.toHtmlEscaped(), lines));
}

void TReceiverCheck::sendByHand()
{
    const QByteArray command = bytesFromText(m_command->text());
    if (command.isEmpty() || m_check->stage() != ReceiverCheck::Stage::Listening) {
        return;
    }
    noteChecksum(command);
    m_check->sendByHand(command);
    m_command->clear();
}

} // namespace Configurator
