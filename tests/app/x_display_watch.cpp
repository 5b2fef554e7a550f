/*
 * Follows an X display over one xcb connection and turns the server's events into three running
 * counts: window changes, windows gone and drawings. The constructor selects the events, and
 * readEvents is the one place that takes them off the connection and raises the counts. The count
 * getters first make a round trip to the server, while the waiting methods call readEvents until a
 * count passes the value the caller saw. The queries for windows, names and pictures ask the
 * server directly and leave the counts alone. Without a connection they give empty results, -1 or
 * false.
 */
#include "x_display_watch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <utility>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace
{

// A reply of xcb, freed with the object.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply, which xcb gives for a failed request, becomes an empty pointer that callers test
// before use.
template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

// m_pConnection is set only once both the connection and the screen are found. On the early
// returns it stays null, which Connected() reports and the other methods check.
CXDisplayWatch::CXDisplayWatch(const std::string& display)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must be released with
    // xcb_disconnect too.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The iterator has no direct index, so it is stepped to the display's default screen. If there
    // are fewer screens than that, rem reaches 0 and the display counts as unusable.
    for (int n = 0; n < screenNumber && screen.rem > 0; ++n)
        xcb_screen_next(&screen);
    if (screen.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_pConnection = connection;
    m_nRoot = screen.data->root;
    m_nNetWmName = atom("_NET_WM_NAME");
    m_nUtf8String = atom("UTF8_STRING");

    // The top-level windows are the root's children: their coming, going
    // and changes of size are the root's substructure; their names are
    // watched window by window, from their creation on.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selected before the tree is read: a window created in between is then reported by an event,
    // whereas the other order could miss it altogether.
    xcb_change_window_attributes(m_pConnection, m_nRoot, XCB_CW_EVENT_MASK, &rootEvents);
    if (const auto tree =
            owned(xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, m_nRoot), nullptr))) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int n = 0; n < xcb_query_tree_children_length(tree.get()); ++n)
            watchWindow(children[n]);
    }

    // Drawing anywhere on the screen damages the root window: the damage is
    // reported when it starts and taken back at once, so that the next
    // drawing is reported again.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_pConnection, &xcb_damage_id);
    if (damage != nullptr && damage->present != 0) {
        // The extension expects the client to announce its version before other damage requests.
        // The reply's content is not needed, so it is freed unread.
        free(xcb_damage_query_version_reply(
            m_pConnection, xcb_damage_query_version(m_pConnection, 1, 1), nullptr));
        // Extension event numbers are assigned by the server at run time, so readEvents adds this
        // base to XCB_DAMAGE_NOTIFY.
        m_nDamageEvent = damage->first_event;
        // A non-zero id also tells readEvents that damage is watched. Without the extension it
        // stays 0 and Drawings() stays at 0.
        m_nDamage = xcb_generate_id(m_pConnection);
        xcb_damage_create(m_pConnection, m_nDamage, m_nRoot, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
    // xcb buffers requests, so without the flush the last ones could stay unsent while a caller
    // waits for their events.
    xcb_flush(m_pConnection);
}

CXDisplayWatch::~CXDisplayWatch()
{
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
}

// The 0 passed for only_if_exists lets the server create a missing atom, so the result is valid
// even before a program has used the name. A failed request gives XCB_ATOM_NONE.
std::uint32_t CXDisplayWatch::atom(const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        m_pConnection,
        xcb_intern_atom(m_pConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// The request is unchecked: if the window is already gone, the error arrives among the events,
// where readEvents passes over it.
void CXDisplayWatch::watchWindow(std::uint32_t window)
{
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_pConnection, window, XCB_CW_EVENT_MASK, &events);
}

// Child windows that are not viewable are left out. A window destroyed between the two requests
// has no attributes reply and is skipped as well.
std::vector<std::uint32_t> CXDisplayWatch::Windows()
{
    std::vector<std::uint32_t> shown;
    if (m_pConnection == nullptr)
        return shown;
    const auto tree =
        owned(xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, m_nRoot), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All questions first, then the answers: one round trip for them all.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int n = 0; n < count; ++n)
        cookies.push_back(xcb_get_window_attributes(m_pConnection, children[n]));
    for (int n = 0; n < count; ++n) {
        const auto attributes = owned(
            xcb_get_window_attributes_reply(m_pConnection, cookies[static_cast<std::size_t>(n)], nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(children[n]);
    }
    return shown;
}

std::string CXDisplayWatch::Name(std::uint32_t window)
{
    if (m_pConnection == nullptr)
        return {};
    // The UTF-8 property is tried first, then the older one. A property that is missing, empty or
    // of another type has a value length of 0 and falls through to the next. The length 1024
    // counts units of four bytes, so at most 4096 bytes of a name are read.
    for (const auto& [property, type] : {std::pair{m_nNetWmName, m_nUtf8String},
                                         std::pair<std::uint32_t, std::uint32_t>{XCB_ATOM_WM_NAME,
                                                                                 XCB_ATOM_STRING}}) {
        const auto reply = owned(xcb_get_property_reply(
            m_pConnection, xcb_get_property(m_pConnection, 0, window, property, type, 0, 1024),
            nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    return {};
}

int CXDisplayWatch::Width(std::uint32_t window)
{
    if (m_pConnection == nullptr)
        return -1;
    const auto geometry = owned(
        xcb_get_geometry_reply(m_pConnection, xcb_get_geometry(m_pConnection, window), nullptr));
    return geometry ? geometry->width : -1;
}

bool CXDisplayWatch::Shown(std::uint32_t window)
{
    if (m_pConnection == nullptr)
        return false;
    const auto attributes = owned(xcb_get_window_attributes_reply(
        m_pConnection, xcb_get_window_attributes(m_pConnection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

CXDisplayWatch::Picture CXDisplayWatch::Capture()
{
    Picture picture;
    if (m_pConnection == nullptr)
        return picture;
    const auto geometry = owned(xcb_get_geometry_reply(
        m_pConnection, xcb_get_geometry(m_pConnection, m_nRoot), nullptr));
    if (!geometry)
        return picture;
    // The plane mask ~0U asks for every bit plane, so no colour bits are masked out.
    const auto image = owned(xcb_get_image_reply(
        m_pConnection,
        xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_nRoot, 0, 0, geometry->width,
                      geometry->height, ~0U),
        nullptr));
    constexpr int kBytesPerPixel = 4;
    // A 1280 x 800 screen must give exactly 4,096,000 bytes. Any other size means padded rows or
    // another pixel width, which the fixed layout of Picture cannot express, so the picture stays
    // empty.
    const std::size_t size = std::size_t{geometry->width} * geometry->height * kBytesPerPixel;
    if (!image || image->depth != 24 ||
        static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != size)
        return picture;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    picture.width = geometry->width;
    picture.height = geometry->height;
    picture.pixels.assign(data, data + size);
    return picture;
}

std::uint64_t CXDisplayWatch::WindowChanges()
{
    readSentEvents();
    return m_nWindowChanges;
}

std::uint64_t CXDisplayWatch::WindowsGone()
{
    readSentEvents();
    return m_nWindowsGone;
}

std::uint64_t CXDisplayWatch::Drawings()
{
    readSentEvents();
    return m_nDrawings;
}

// The count is compared before any waiting, so a change already counted returns at once.
// readEvents also returns true for unrelated events: with `seen` at 3, a drawing wakes the loop
// but it goes on until the count is 4.
bool CXDisplayWatch::WaitForWindowChange(std::uint64_t seen, Deadline deadline)
{
    while (m_nWindowChanges <= seen) {
        if (!readEvents(deadline))
            return m_nWindowChanges > seen;
    }
    return true;
}

bool CXDisplayWatch::WaitForWindowGone(std::uint64_t seen, Deadline deadline)
{
    while (m_nWindowsGone <= seen) {
        if (!readEvents(deadline))
            return m_nWindowsGone > seen;
    }
    return true;
}

bool CXDisplayWatch::WaitForDrawing(std::uint64_t seen, Deadline deadline)
{
    while (m_nDrawings <= seen) {
        if (!readEvents(deadline))
            return m_nDrawings > seen;
    }
    return true;
}

void CXDisplayWatch::readSentEvents()
{
    if (m_pConnection == nullptr)
        return;
    // The server's answer comes after every event it sent before it.
    free(xcb_get_input_focus_reply(m_pConnection, xcb_get_input_focus(m_pConnection), nullptr));
    // A deadline of now empties the queue without waiting.
    readEvents(std::chrono::steady_clock::now());
}

// True means that events were read or that the socket may have some, not that a particular count
// rose, so callers check their count and call again. A broken connection returns false at once,
// which ends their loops.
bool CXDisplayWatch::readEvents(Deadline deadline)
{
    if (m_pConnection == nullptr || xcb_connection_has_error(m_pConnection) != 0)
        return false;
    bool read = false;
    for (;;) {
        const auto event = owned(xcb_poll_for_event(m_pConnection));
        if (!event)
            break;
        read = true;
        // The top bit only marks events sent by another client through SendEvent, so it is dropped
        // before comparing.
        const std::uint8_t type = event->response_type & 0x7F;
        switch (type) {
        case XCB_CREATE_NOTIFY:
            watchWindow(reinterpret_cast<const xcb_create_notify_event_t*>(event.get())->window);
            ++m_nWindowChanges;
            break;
        // Destroying a window that is on the screen sends an unmap and then a destroy, which
        // raises both counts by two. The counts therefore show that something happened, not how
        // many windows left.
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
            ++m_nWindowsGone;
            ++m_nWindowChanges;
            break;
        case XCB_MAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            ++m_nWindowChanges;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const std::uint32_t property =
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom;
            if (property == XCB_ATOM_WM_NAME || property == m_nNetWmName)
                ++m_nWindowChanges;
            break;
        }
        default:
            // Not a case label, because the event number is known only at run time.
            if (m_nDamage != 0 && type == m_nDamageEvent + XCB_DAMAGE_NOTIFY) {
                xcb_damage_subtract(m_pConnection, m_nDamage, XCB_NONE, XCB_NONE);
                ++m_nDrawings;
            }
            // Errors (a window gone before it was watched) tell nothing.
            break;
        }
    }
    // Polling for events does not send buffered requests. The damage subtraction and the watches
    // on new windows must go out before the wait below, or their events would never come.
    xcb_flush(m_pConnection);
    if (read)
        return true;
    // Rounded down to whole milliseconds, so less than one millisecond left counts as the
    // deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    // Reached only with xcb's own queue empty. Events already queued there would not make the
    // socket readable, and the wait would miss them.
    pollfd ready{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    // An interrupted wait counts as true, so that the caller calls again with the time left worked
    // out anew. A timeout gives 0 and thus false.
    return polled > 0 || (polled < 0 && errno == EINTR);
}
