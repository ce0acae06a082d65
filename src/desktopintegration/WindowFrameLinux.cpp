#include "desktopintegration/WindowFrame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

namespace {

// How long start-up may wait for the window manager to tell the frame a window will get.
constexpr int FrameAnswerMs = 250;

template<typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// The atoms of the names, asked for together so that start-up waits for the server once.
template<std::size_t Count>
std::array<xcb_atom_t, Count> internAtoms(xcb_connection_t* connection, const std::array<const char*, Count>& names)
{
    std::array<xcb_intern_atom_cookie_t, Count> cookies {};
    for (std::size_t i = 0; i < Count; ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, Count> atoms {};
    for (std::size_t i = 0; i < Count; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

} // namespace

// On X11 the window manager tells a window's frame in the window's _NET_FRAME_EXTENTS property
// (left, right, top, bottom in pixels): when it frames the window, or beforehand when asked with
// _NET_REQUEST_FRAME_EXTENTS. Qt reads that property again only after the window moved or changed
// size, so a frame that comes after the window was placed would go unseen; this listens for it.
struct SystemWindowFrame::Native final : QAbstractNativeEventFilter
{
    Native(SystemWindowFrame& owner, xcb_connection_t* connection)
        : owner(owner)
        , connection(connection)
    {
    }

    xcb_window_t window() const
    {
        return owner.m_window ? xcb_window_t(owner.m_window->internalWinId()) : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Reads the property; false while the window manager has not set it.
    bool read()
    {
        const xcb_window_t id = window();
        if (id == XCB_WINDOW_NONE || extents == XCB_ATOM_NONE) {
            return false;
        }
        const auto reply = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
            || xcb_get_property_value_length(reply.get()) != 4 * int(sizeof(uint32_t))) {
            return false;
        }
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The toolkit's coordinates are the device's pixels over its scale.
        const qreal ratio = owner.m_window->devicePixelRatioF();
        const auto scaled = [ratio](uint32_t value) { return qRound(qreal(value) / ratio); };
        told = QMargins(scaled(values[0]), scaled(values[2]), scaled(values[1]), scaled(values[3]));
        return true;
    }

    // Asks a window manager that can tell the frame of a window it has not framed yet, and waits a
    // moment for the answer, so the window is shown with the right size in the right place.
    void ask()
    {
        const xcb_window_t id = window();
        const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, id);
        const auto [frameExtents, request, supportedList]
            = internAtoms<3>(connection, {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED"});
        extents = frameExtents;
        const auto geometry = owned(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
        if (!geometry || request == XCB_ATOM_NONE || !supported(geometry->root, supportedList, request)) {
            read();
            return;
        }
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = request;
        xcb_send_event(connection,
                       0,
                       geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        const QDeadlineTimer deadline(FrameAnswerMs);
        while (!read() && !deadline.hasExpired()) {
            QThread::msleep(2);
        }
    }

    // Whether the running window manager lists the atom in the root window's list of what it supports.
    bool supported(xcb_window_t root, xcb_atom_t list, xcb_atom_t atom) const
    {
        const auto reply = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
            return false;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        return std::find(atoms, atoms + count, atom) != atoms + count;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // A frame taken away as the window is hidden is the frame it gets when shown again: kept.
        if (change->atom != extents || change->window != window() || change->state != XCB_PROPERTY_NEW_VALUE) {
            return false;
        }
        const QMargins before = told;
        if (read() && told != before) {
            QMetaObject::invokeMethod(
                &owner, [frame = &owner] { emit frame->changed(); }, Qt::QueuedConnection);
        }
        return false;
    }

    SystemWindowFrame& owner;
    xcb_connection_t* connection;
    xcb_atom_t extents = XCB_ATOM_NONE;
    QMargins told;
};

SystemWindowFrame::SystemWindowFrame() = default;

SystemWindowFrame::~SystemWindowFrame() = default;

void SystemWindowFrame::follow(QWidget& window)
{
    m_window = &window;
    m_native.reset();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.internalWinId()) {
        return;
    }
    m_native = std::make_unique<Native>(*this, x11->connection());
    QCoreApplication::instance()->installNativeEventFilter(m_native.get());
    m_native->ask();
}

QMargins SystemWindowFrame::margins() const
{
    if (m_native) {
        return m_native->told;
    }
    return m_window ? toolkitFrameMargins(*m_window) : QMargins();
}
