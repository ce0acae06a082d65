#include "settings/TextCodec.h"

#include <array>

#include <QChar>
#include <QUtf8StringView>

namespace {

// windows-1250 bytes 0x80..0xFF. The five bytes the code page leaves unassigned map to the C1
// control of the same number, as Windows itself converts them, so they survive a round trip.
constexpr std::array<char16_t, 128> Windows1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

} // namespace

QString textFromBytes(const QByteArray& bytes)
{
    if (QUtf8StringView(bytes).isValidUtf8()) {
        return QString::fromUtf8(bytes);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(value < 0x80 ? char16_t(value) : Windows1250High[value - 0x80]);
    }
    return text;
}

QByteArray bytesFromText(const QString& text)
{
    return text.toUtf8();
}

qsizetype textCut(const QByteArray& bytes, qsizetype limit)
{
    if (bytes.size() <= limit) {
        return bytes.size();
    }
    const auto byteAt = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); };
    if (QUtf8StringView(bytes).isValidUtf8()) {
        qsizetype cut = limit;
        while (cut > 0 && (byteAt(cut) & 0xC0) == 0x80) {
            --cut;
        }
        return cut;
    }
    // windows-1250 has one byte per letter, so any cut is on a boundary; but bytes that happen to
    // be valid UTF-8 before the cut would be read as UTF-8. Then the cut goes just after the last
    // lead byte: the kept bytes end in an unfinished sequence and are read as windows-1250 still.
    if (!QUtf8StringView(QByteArrayView(bytes).first(limit)).isValidUtf8()) {
        return limit;
    }
    for (qsizetype at = limit - 1; at >= 0; --at) {
        if (byteAt(at) >= 0xC0) {
            return at + 1;
        }
    }
    return limit; // plain ASCII reads the same either way
}
