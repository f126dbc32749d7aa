// The parts of a desktop that the user-path test needs on its private X server,
// which has no window manager:
//   userpath_desk drag <file>   a file manager's file: a small window (teal) at the
//                               top left that prints "shown" once it is on the screen
//                               and, pressed with the mouse, drags the file as a
//                               text/uri-list offered for copying; prints "dropped 1"
//                               when a window took it (else "dropped 0") and exits.
//   userpath_desk iconify       the window manager's share in minimising: a window that
//                               asks to be iconic (WM_CHANGE_STATE) is unmapped and
//                               marked Iconic, and marked Normal again once it is mapped
//                               (a taskbar click, or the program's own restore). Prints
//                               "ready" once it listens and then one line per change
//                               ("iconic <id>", "normal <id>"); runs until it is ended.
//   userpath_desk close <id>    the close button of a title bar: sends the window
//                               WM_DELETE_WINDOW.
#include <xcb/xcb.h>

#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : XCB_NONE;
}

xcb_connection_t* Connect(xcb_window_t* root) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "userpath_desk: cannot connect to the X server\n");
    return nullptr;
  }
  *root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  return c;
}

void SetWmState(xcb_connection_t* c, xcb_atom_t wmState, xcb_window_t w, uint32_t state) {
  const uint32_t data[2] = {state, XCB_NONE};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, data);
  xcb_flush(c);
}

int Iconify() {
  xcb_window_t root = XCB_NONE;
  xcb_connection_t* c = Connect(&root);
  if (!c) return 1;
  const xcb_atom_t changeState = Atom(c, "WM_CHANGE_STATE");
  const xcb_atom_t wmState = Atom(c, "WM_STATE");
  // Client messages for the window manager are sent to the root window with the
  // substructure masks; notify (unlike redirect) can be had by any client.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  std::printf("ready\n");
  std::fflush(stdout);
  std::set<xcb_window_t> iconic;
  constexpr uint32_t kIconic = 3, kNormal = 1;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_CLIENT_MESSAGE) {
      auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
      if (m->type == changeState && m->data.data32[0] == kIconic && !iconic.count(m->window)) {
        iconic.insert(m->window);
        xcb_unmap_window(c, m->window);
        SetWmState(c, wmState, m->window, kIconic);
        std::printf("iconic %u\n", m->window);
        std::fflush(stdout);
      }
    } else if (type == XCB_MAP_NOTIFY) {
      auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (iconic.erase(m->window)) {
        SetWmState(c, wmState, m->window, kNormal);
        std::printf("normal %u\n", m->window);
        std::fflush(stdout);
      }
    }
    std::free(e);
  }
  xcb_disconnect(c);
  return 0;
}

// A file manager's drag: the XDND protocol (version 5), the source's side. The
// implicit grab of the press brings the pointer's moves to the window wherever the
// pointer goes. The source serves the file's name until the target's XdndFinished,
// as a file manager does. A stand-in built on QDrag would have to keep running after
// exec(): on X11 exec() returns once XdndDrop is sent, with the action of the last
// XdndStatus, and the target asks for the data only afterwards; a source that quits
// there leaves the drop without data although it was told "copied".
int Drag(const char* file) {
  xcb_window_t root = XCB_NONE;
  xcb_connection_t* c = Connect(&root);
  if (!c) return 1;
  const QByteArray uri = QUrl::fromLocalFile(QString::fromLocal8Bit(file)).toEncoded() + "\r\n";
  const xcb_atom_t aware = Atom(c, "XdndAware"), selection = Atom(c, "XdndSelection"),
                   enter = Atom(c, "XdndEnter"), position = Atom(c, "XdndPosition"),
                   status = Atom(c, "XdndStatus"), leave = Atom(c, "XdndLeave"),
                   drop = Atom(c, "XdndDrop"), finished = Atom(c, "XdndFinished"),
                   copy = Atom(c, "XdndActionCopy"), uriList = Atom(c, "text/uri-list");
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {0x008080, 1,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 10, 10, 120, 120, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, w);
  xcb_flush(c);

  auto send = [&](xcb_window_t to, xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = to;
    m.type = type;
    m.data.data32[0] = w;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
  };
  // The top-level window under the point that takes drops, else none.
  auto targetAt = [&](int16_t x, int16_t y) -> xcb_window_t {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, root, x, y), nullptr),
        &std::free);
    if (!t || t->child == XCB_NONE || t->child == w) return XCB_NONE;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, t->child, aware, XCB_ATOM_ATOM, 0, 1), nullptr),
        &std::free);
    return p && xcb_get_property_value_length(p.get()) > 0 ? t->child : XCB_NONE;
  };

  bool shown = false, dragging = false, dropped = false, accepted = false;
  xcb_window_t target = XCB_NONE;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_EXPOSE && !shown) {
      shown = true;
      std::printf("shown\n");
      std::fflush(stdout);
    } else if (type == XCB_BUTTON_PRESS && !dragging) {
      dragging = true;
      xcb_set_selection_owner(c, w, selection, reinterpret_cast<xcb_button_press_event_t*>(e)->time);
      xcb_flush(c);
    } else if (type == XCB_MOTION_NOTIFY && dragging && !dropped) {
      auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
      const xcb_window_t now = targetAt(m->root_x, m->root_y);
      if (now != target) {
        if (target != XCB_NONE) send(target, leave, 0, 0, 0, 0);
        target = now;
        accepted = false;
        if (target != XCB_NONE) send(target, enter, 5u << 24, uriList, XCB_NONE, XCB_NONE);
      }
      if (target != XCB_NONE)
        send(target, position, 0, uint32_t(m->root_x) << 16 | uint16_t(m->root_y), m->time, copy);
    } else if (type == XCB_CLIENT_MESSAGE) {
      auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
      if (m->type == status && m->data.data32[0] == target) accepted = m->data.data32[1] & 1;
      if (m->type == finished && dropped) {
        const bool copied = (m->data.data32[1] & 1) && m->data.data32[2] == copy;
        std::printf("dropped %d\n", copied ? 1 : 0);
        std::fflush(stdout);
        std::free(e);
        break;
      }
    } else if (type == XCB_BUTTON_RELEASE && dragging && !dropped) {
      if (target == XCB_NONE || !accepted) {
        if (target != XCB_NONE) send(target, leave, 0, 0, 0, 0);
        std::printf("dropped 0\n");
        std::fflush(stdout);
        std::free(e);
        break;
      }
      dropped = true;
      send(target, drop, 0, reinterpret_cast<xcb_button_release_event_t*>(e)->time, 0, 0);
    } else if (type == XCB_SELECTION_REQUEST) {
      auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
      xcb_selection_notify_event_t n{};
      n.response_type = XCB_SELECTION_NOTIFY;
      n.time = r->time;
      n.requestor = r->requestor;
      n.selection = r->selection;
      n.target = r->target;
      n.property = XCB_NONE;
      if (r->target == uriList && r->property != XCB_NONE) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, uriList, 8,
                            uint32_t(uri.size()), uri.constData());
        n.property = r->property;
      }
      xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
      xcb_flush(c);
    }
    std::free(e);
  }
  xcb_disconnect(c);
  return 0;
}

int Close(const char* id) {
  xcb_window_t root = XCB_NONE;
  xcb_connection_t* c = Connect(&root);
  if (!c) return 1;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = xcb_window_t(std::strtoul(id, nullptr, 0));
  event.type = Atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_void_cookie_t sent = xcb_send_event_checked(
      c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // Waited for: the server has handled the request before this client goes.
  xcb_generic_error_t* error = xcb_request_check(c, sent);
  const int failed = error != nullptr;
  if (error) std::fprintf(stderr, "userpath_desk: the close request failed (X error %d)\n", error->error_code);
  std::free(error);
  xcb_disconnect(c);
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "iconify") == 0) return Iconify();
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return Close(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "drag") == 0) return Drag(argv[2]);
  std::fprintf(stderr, "usage: userpath_desk drag <file> | iconify | close <window id>\n");
  return 2;
}
