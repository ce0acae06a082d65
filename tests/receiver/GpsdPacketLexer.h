#pragma once

#include <cstddef>
#include <functional>

#include <QByteArray>

// gpsd's own packet lexer, from Debian's libgpsdpacket (which gpsd's Python binding carries), fed
// bytes from memory the way its packet_get feeds it from a device: the reference the receiver
// stream is held against. Only the leading members of its lexer, which the Python binding also
// relies on, are read.
class GpsdPacketLexer
{
public:
    // gpsd's packet type of a sentence with a right or no checksum.
    static constexpr int NmeaPacket = 1;

    GpsdPacketLexer();
    ~GpsdPacketLexer();
    GpsdPacketLexer(const GpsdPacketLexer&) = delete;
    GpsdPacketLexer& operator=(const GpsdPacketLexer&) = delete;

    // False when the library's lexer is not laid out as expected.
    bool isValid() const { return m_lexer != nullptr; }
    // Calls found with each packet's type and bytes, in order.
    void feed(const char* data, std::size_t size, const std::function<void(int, const char*, std::size_t)>& found);

private:
    struct Lexer;
    Lexer* m_lexer = nullptr;
};
