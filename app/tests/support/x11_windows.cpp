/*
 * Asks the X server which windows are on screen, in which order, whose they are and which has the
 * focus. It borrows the connection of the running Qt application, so without an application on X11
 * the lists are empty and the focus is 0. Each query sends a request and waits at once for its
 * reply; a failed one gives a null reply, which every reader checks. ofProcess() filters the
 * result of stacking(), so it keeps that order and leaves out windows that are not viewable.
 */
#include "support/x11_windows.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb allocates replies with malloc and leaves them to the caller, so they need free() rather than
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyOwner = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t* x, const char* name) {
    // The 1 asks for an existing atom only: a name nobody has registered gives XCB_ATOM_NONE
    // instead of a new atom.
    const ReplyOwner<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool viewable(xcb_connection_t* x, xcb_window_t window) {
    const ReplyOwner<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

qint64 pidOf(xcb_connection_t* x, xcb_window_t window, xcb_atom_t pidAtom) {
    const ReplyOwner<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The request reads at most one 32-bit unit, so a present value is exactly 4 bytes long. A
    // missing property or one of another type has length 0 and gives -1, which matches no real
    // process.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return -1;
    }
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

}  // namespace

QList<quint32> X11Windows::stacking() {
    QList<quint32> windows;
    xcb_connection_t* x = connection();
    if (!x) {
        return windows;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const ReplyOwner<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree) {
        return windows;
    }
    // The children lie inside the tree reply and are valid only while it lives. The server lists
    // them from bottom to top, so the last window appended is the topmost.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        if (viewable(x, children[index])) {
            windows.append(children[index]);
        }
    }
    return windows;
}

QList<quint32> X11Windows::ofProcess(qint64 pid) {
    QList<quint32> windows;
    xcb_connection_t* x = connection();
    if (!x) {
        return windows;
    }
    const xcb_atom_t pidAtom = atomNamed(x, "_NET_WM_PID");
    for (const quint32 window : stacking()) {
        if (pidOf(x, window, pidAtom) == pid) {
            windows.append(window);
        }
    }
    return windows;
}

quint32 X11Windows::focused() {
    xcb_connection_t* x = connection();
    if (!x) {
        return 0;
    }
    const ReplyOwner<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    // Apart from a window id, the server may report 0 for no focus or 1 when the focus follows the
    // pointer.
    return reply ? reply->focus : 0;
}
