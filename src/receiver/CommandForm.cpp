#include "receiver/CommandForm.h"

#include <optional>

#include <QList>

#include "receiver/SentenceChecksum.h"
#include "receiver/UbxMessages.h"

using namespace Qt::StringLiterals;

namespace {

// A word quoted in a problem is cut to this many characters.
constexpr qsizetype QuotedLength = 16;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text after the keyword and its space, when the stored command begins so.
std::optional<QByteArrayView> afterKeyword(const QByteArray& stored, QByteArrayView keyword)
{
    if (stored.size() <= keyword.size() || stored.at(keyword.size()) != ' '
        || qstrnicmp(stored.constData(), keyword.size(), keyword.data(), keyword.size()) != 0) {
        return std::nullopt;
    }
    return QByteArrayView(stored).sliced(keyword.size() + 1);
}

QList<QByteArrayView> words(QByteArrayView text)
{
    QList<QByteArrayView> found;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isBlank(text.at(i));
        if (blank && start >= 0) {
            found.append(text.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return found;
}

// From the first word to the end of the last.
QByteArrayView span(const QList<QByteArrayView>& words)
{
    return QByteArrayView(words.front().data(), words.back().data() + words.back().size());
}

QString quoted(QByteArrayView text)
{
    // Four bytes at most make a character, so this is enough to show and to tell there is more.
    QString shown = QString::fromUtf8(text.first(qMin(text.size(), 4 * (QuotedLength + 1))));
    if (shown.size() > QuotedLength) {
        shown = shown.left(QuotedLength) + u'…';
    }
    return u"„"_s + shown + u"”"_s;
}

// The character text begins with, shown when it can be (a UTF-8 character), by its byte otherwise.
QString notAHexDigit(QByteArrayView text)
{
    const auto lead = static_cast<quint8>(text.front());
    qsizetype length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    const QString character = QString::fromUtf8(text.first(qMin(length, text.size())));
    const QList<uint> codes = character.toUcs4();
    const bool shown = codes.size() == 1 && codes.front() != static_cast<uint>(QChar::ReplacementCharacter)
        && QChar::isPrint(codes.front());
    if (shown) {
        return u"„%1” nie jest cyfrą szesnastkową"_s.arg(character);
    }
    return u"bajt 0x%1 nie jest cyfrą szesnastkową"_s.arg(QString::number(lead, 16).toUpper().rightJustified(2, u'0'));
}

struct HexBytes
{
    QByteArray bytes;
    QString problem;
};

// Each word an even number of hexadecimal digits, two to a byte.
HexBytes hexBytes(const QList<QByteArrayView>& words)
{
    HexBytes result;
    for (const QByteArrayView word : words) {
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (hexDigitValue(word.at(i)) < 0) {
                result.problem = notAHexDigit(word.sliced(i));
                return result;
            }
        }
        if (word.size() % 2 != 0) {
            result.problem = u"nieparzysta liczba cyfr szesnastkowych w %1"_s.arg(quoted(word));
            return result;
        }
        result.bytes += QByteArray::fromHex(word.toByteArray());
    }
    return result;
}

ReceiverCommand invalid(const QString& problem)
{
    ReceiverCommand command;
    command.kind = ReceiverCommand::Kind::Invalid;
    command.problem = problem;
    return command;
}

ReceiverCommand bytes(const QByteArray& bytes)
{
    ReceiverCommand command;
    command.kind = ReceiverCommand::Kind::Bytes;
    command.bytes = bytes;
    return command;
}

ReceiverCommand parseHex(QByteArrayView text)
{
    const QList<QByteArrayView> found = words(text);
    if (found.isEmpty()) {
        return invalid(u"po „!HEX” brak bajtów"_s);
    }
    const HexBytes hex = hexBytes(found);
    return hex.problem.isEmpty() ? bytes(hex.bytes) : invalid(hex.problem);
}

ReceiverCommand parseUbx(QByteArrayView text)
{
    QList<QByteArrayView> found = words(text);
    if (found.isEmpty()) {
        return invalid(u"po „!UBX” brak klasy i identyfikatora komunikatu"_s);
    }
    UbxMessageId message;
    HexBytes payload;
    // Hexadecimal digits hold no dash, a message name always does.
    if (found.front().contains('-')) {
        const std::optional<UbxMessageId> named = ubxMessageId(found.front());
        if (!named) {
            return invalid(u"nieznana nazwa komunikatu %1"_s.arg(quoted(found.front())));
        }
        message = *named;
        found.removeFirst();
        payload = hexBytes(found);
    } else {
        payload = hexBytes(found);
        if (payload.problem.isEmpty() && payload.bytes.size() < 2) {
            return invalid(u"po klasie komunikatu brak jego identyfikatora"_s);
        }
        if (payload.problem.isEmpty()) {
            message = {static_cast<quint8>(payload.bytes.at(0)), static_cast<quint8>(payload.bytes.at(1))};
            payload.bytes.remove(0, 2);
        }
    }
    if (!payload.problem.isEmpty()) {
        return invalid(payload.problem);
    }
    if (payload.bytes.size() > MaxUbxPayload) {
        return invalid(u"ładunek dłuższy niż %1 bajtów"_s.arg(MaxUbxPayload));
    }
    return bytes(ubxFrame(message.messageClass, message.id, payload.bytes));
}

ReceiverCommand parseWait(QByteArrayView text)
{
    const QList<QByteArrayView> found = words(text);
    if (found.isEmpty()) {
        return invalid(u"po „!WAIT” brak czasu oczekiwania"_s);
    }
    const QByteArrayView number = span(found);
    int milliseconds = 0;
    for (const char c : number) {
        if (!isDigit(c)) {
            return invalid(u"%1 nie jest liczbą milisekund"_s.arg(quoted(number)));
        }
    }
    for (const char c : number) {
        milliseconds = milliseconds * 10 + (c - '0');
        if (milliseconds > MaxWaitMs) {
            return invalid(u"czas oczekiwania poza zakresem 0–%1 ms"_s.arg(MaxWaitMs));
        }
    }
    ReceiverCommand command;
    command.kind = ReceiverCommand::Kind::Wait;
    command.waitMs = milliseconds;
    return command;
}

} // namespace

ReceiverCommand parseCommand(const QByteArray& stored)
{
    if (stored.size() > MaxCommandLength) {
        return invalid(u"polecenie jest dłuższe niż %1 znaków, a tylko tyle odczytuje się z pliku ustawień"_s.arg(
            MaxCommandLength));
    }
    return parseTypedCommand(stored);
}

ReceiverCommand parseTypedCommand(const QByteArray& typed)
{
    if (const std::optional<QByteArrayView> rest = afterKeyword(typed, "!HEX")) {
        return parseHex(*rest);
    }
    if (const std::optional<QByteArrayView> rest = afterKeyword(typed, "!UBX")) {
        return parseUbx(*rest);
    }
    if (const std::optional<QByteArrayView> rest = afterKeyword(typed, "!WAIT")) {
        return parseWait(*rest);
    }
    ReceiverCommand command;
    command.bytes = typed;
    return command;
}

QString commandProblemText(CommandList list, int number, const QString& problem)
{
    return u"Polecenie nr %1 z listy poleceń %2 jest pomijane: %3."_s.arg(
        QString::number(number), commandListCaption(list), problem);
}

QString commandsProblemText(CommandList list, const QList<int>& numbers, const QString& firstProblem, qsizetype limit)
{
    const QString pattern = u"Polecenia nr %1 z listy poleceń %2 są pomijane; pierwsze z nich: %3."_s;
    const qsizetype room = limit - (pattern.size() - 6) - commandListCaption(list).size() - firstProblem.size();
    QString shown;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString next = (i == 0 ? QString() : u", "_s) + QString::number(numbers.at(i));
        // Room is kept for the mark of what is left out.
        if (shown.size() + next.size() + (i + 1 < numbers.size() ? 3 : 0) > room) {
            shown += u", …"_s;
            break;
        }
        shown += next;
    }
    return pattern.arg(shown, commandListCaption(list), firstProblem);
}

QByteArray ubxFrame(quint8 messageClass, quint8 id, const QByteArray& payload)
{
    Q_ASSERT(payload.size() <= MaxUbxPayload);
    QByteArray frame;
    frame.reserve(payload.size() + 8);
    frame += "\xB5\x62";
    frame += static_cast<char>(messageClass);
    frame += static_cast<char>(id);
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    frame += payload;
    frame += UbxMessages::checksum(frame.sliced(2));
    return frame;
}
