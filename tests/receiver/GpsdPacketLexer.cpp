#include "GpsdPacketLexer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
// libgpsdpacket's exports, as its Python binding declares them.
extern const std::size_t fvi_size_buffer;
extern const std::size_t fvi_size_lexer;
void* ffi_Lexer_init();
void packet_parse(void* lexer);
void packet_reset(void* lexer);
}

namespace {

// MAX_PACKET_LENGTH * 2 + 1, checked against the library at run time.
constexpr std::size_t BufferSize = 9216 * 2 + 1;

} // namespace

struct GpsdPacketLexer::Lexer
{
    int type;
    unsigned int state;
    std::size_t length;
    unsigned char inbuffer[BufferSize];
    std::size_t inbuflen;
    unsigned char* inbufptr;
    unsigned char outbuffer[BufferSize];
    std::size_t outbuflen;
};

GpsdPacketLexer::GpsdPacketLexer()
{
    if (fvi_size_buffer == BufferSize && fvi_size_lexer >= sizeof(Lexer)) {
        m_lexer = static_cast<Lexer*>(ffi_Lexer_init());
    }
}

GpsdPacketLexer::~GpsdPacketLexer()
{
    std::free(m_lexer);
}

void GpsdPacketLexer::feed(const char* data,
                           std::size_t size,
                           const std::function<void(int, const char*, std::size_t)>& found)
{
    Lexer& lexer = *m_lexer;
    std::size_t at = 0;
    for (;;) {
        // As packet_get does after each read: parse what is buffered, one packet per call.
        const std::size_t room = sizeof lexer.inbuffer - lexer.inbuflen;
        const std::size_t taken = std::min(room, size - at);
        std::memcpy(lexer.inbuffer + lexer.inbuflen, data + at, taken);
        lexer.inbuflen += taken;
        at += taken;
        const bool more = taken > 0;
        do {
            packet_parse(&lexer);
            if (lexer.outbuflen > 0) {
                found(lexer.type, reinterpret_cast<const char*>(lexer.outbuffer), lexer.outbuflen);
            }
        } while (lexer.outbuflen > 0);
        if (lexer.inbuflen == sizeof lexer.inbuffer) {
            // A full buffer without a packet is dropped, as packet_get drops it.
            lexer.inbuflen = 0;
            lexer.inbufptr = lexer.inbuffer;
            lexer.state = 0;
        }
        if (!more && at >= size) {
            return;
        }
    }
}
