/*
 * Finds the pixel size of an X display's primary monitor over a connection of its own, closed on
 * return. The RandR version picks the route: 1.5 lists the monitors, 1.2 to 1.4 walks the outputs
 * and their CRTCs, and the size of the whole X screen stands in when the route gives nothing. No
 * size comes back when the connection fails, the screen is not found or Xft.dpi forces a scale.
 */
#include "platform/screen.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QList>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Replies are malloc'ed by xcb.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

struct CloseConnection {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Counts number down to 0 along the roots: 1 passes the first screen and returns the second. Null
// for a number out of range. The result points into the connection's setup data, so it is valid
// only while the connection is open.
xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
       xcb_screen_next(&it), --number)
    if (number == 0) return it.data;
  return nullptr;
}

// The desktop's Xft.dpi resource, 0 when it sets none. The toolkit scales every
// window by it (over 96), and its screen sizes with it.
int ForcedDpi(xcb_connection_t* c, xcb_window_t root) {
  Reply<xcb_get_property_reply_t> resources(xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20),
      nullptr));
  if (!resources) return 0;
  const int length = xcb_get_property_value_length(resources.get());
  const QByteArray text(static_cast<const char*>(xcb_get_property_value(resources.get())),
                        length);
  for (const QByteArray& line : text.split('\n')) {
    const int colon = line.indexOf(':');
    // The first line with exactly this key decides: "Xft.dpi: 120" gives 120, while 96.5 fails
    // toInt and counts as unset.
    if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi") continue;
    bool ok = false;
    const int dpi = line.mid(colon + 1).trimmed().toInt(&ok);
    return ok && dpi > 0 ? dpi : 0;
  }
  return 0;
}

// The primary monitor (RandR 1.5), else the first; nothing without monitors.
std::optional<QSize> FromMonitors(xcb_connection_t* c, xcb_window_t root) {
  // The last argument leaves out inactive monitors.
  Reply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
  if (!monitors) return std::nullopt;
  std::optional<QSize> first;
  for (xcb_randr_monitor_info_iterator_t it =
           xcb_randr_get_monitors_monitors_iterator(monitors.get());
       it.rem; xcb_randr_monitor_info_next(&it)) {
    const QSize size(it.data->width, it.data->height);
    if (it.data->primary) return size;
    if (!first) first = size;
  }
  return first;
}

// The primary output's CRTC (RandR 1.2), else the first output that has one.
std::optional<QSize> FromOutputs(xcb_connection_t* c, xcb_window_t root) {
  Reply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
  Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
      xcb_randr_get_screen_resources_current_reply(
          c, xcb_randr_get_screen_resources_current(c, root), nullptr));
  if (!resources) return std::nullopt;
  const xcb_randr_output_t* outputs =
      xcb_randr_get_screen_resources_current_outputs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
  std::optional<QSize> first;
  for (int i = 0; i < count; ++i) {
    Reply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
    // An output without a CRTC shows no picture, so it has no size to offer.
    if (!output || output->crtc == XCB_NONE) continue;
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, output->crtc, resources->config_timestamp), nullptr));
    if (!crtc) continue;
    const QSize size(crtc->width, crtc->height);
    if (primary && outputs[i] == primary->output) return size;
    if (!first) first = size;
  }
  return first;
}

}  // namespace

std::optional<QSize> X11PrimaryScreenSize(const QByteArray& display) {
  int number = 0;
  std::unique_ptr<xcb_connection_t, CloseConnection> c(
      xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number));
  // xcb_connect returns an object even when it fails, so the error is asked for instead of a null
  // check.
  if (xcb_connection_has_error(c.get())) return std::nullopt;
  const xcb_screen_t* screen = ScreenOf(c.get(), number);
  if (!screen) return std::nullopt;
  const int dpi = ForcedDpi(c.get(), screen->root);
  // Unset (0) and 96 both mean a scale of 1. At 120 the toolkit scales by 1.25 and a raw pixel
  // size would not match its own sizes.
  if (dpi != 0 && dpi != 96) return std::nullopt;

  std::optional<QSize> size;
  // This reply belongs to the connection's cache and must not be freed, hence no Reply around it.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c.get(), &xcb_randr_id);
  if (randr && randr->present) {
    Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        c.get(), xcb_randr_query_version(c.get(), 1, 5), nullptr));
    if (version && (version->major_version > 1 || version->minor_version >= 5))
      size = FromMonitors(c.get(), screen->root);
    else if (version && version->minor_version >= 2)
      size = FromOutputs(c.get(), screen->root);
  }
  // Reached without RandR, after failed replies and for a zero width or height. With several
  // monitors the X screen can be larger than the primary one.
  if (!size || size->isEmpty()) size = QSize(screen->width_in_pixels, screen->height_in_pixels);
  return size;
}

}  // namespace platform
