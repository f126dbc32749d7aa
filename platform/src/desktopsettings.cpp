// GLib first: its headers use names that Qt defines as macros.
#include "platform/desktopsettings.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <type_traits>

namespace platform {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.media-handling";
constexpr char kKey[] = "autorun-never";

// GIO is loaded on first use rather than linked: the switch is needed only after
// the start screen is up, and GIO with its GLib, GObject and mount libraries would
// otherwise be loaded and relocated before the first paint.
struct Gio {
  decltype(&g_settings_schema_source_get_default) schema_source_get_default = nullptr;
  decltype(&g_settings_schema_source_lookup) schema_source_lookup = nullptr;
  decltype(&g_settings_schema_get_path) schema_get_path = nullptr;
  decltype(&g_settings_schema_has_key) schema_has_key = nullptr;
  decltype(&g_settings_schema_get_key) schema_get_key = nullptr;
  decltype(&g_settings_schema_key_get_value_type) schema_key_get_value_type = nullptr;
  decltype(&g_settings_schema_key_unref) schema_key_unref = nullptr;
  decltype(&g_settings_schema_unref) schema_unref = nullptr;
  decltype(&g_variant_type_equal) variant_type_equal = nullptr;
  decltype(&g_settings_new_full) settings_new_full = nullptr;
  decltype(&g_settings_is_writable) settings_is_writable = nullptr;
  decltype(&g_settings_get_boolean) settings_get_boolean = nullptr;
  decltype(&g_settings_set_boolean) settings_set_boolean = nullptr;
  decltype(&g_settings_sync) settings_sync = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  bool loaded = false;
};

// The library's functions, or null when it or one of them is missing. The
// library stays loaded for the life of the process.
const Gio* LoadGio() {
  static const Gio gio = [] {
    Gio g;
    void* lib = ::dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return g;
    bool all = true;
    auto bind = [lib, &all](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      all = all && fn;
    };
    bind(g.schema_source_get_default, "g_settings_schema_source_get_default");
    bind(g.schema_source_lookup, "g_settings_schema_source_lookup");
    bind(g.schema_get_path, "g_settings_schema_get_path");
    bind(g.schema_has_key, "g_settings_schema_has_key");
    bind(g.schema_get_key, "g_settings_schema_get_key");
    bind(g.schema_key_get_value_type, "g_settings_schema_key_get_value_type");
    bind(g.schema_key_unref, "g_settings_schema_key_unref");
    bind(g.schema_unref, "g_settings_schema_unref");
    bind(g.variant_type_equal, "g_variant_type_equal");
    bind(g.settings_new_full, "g_settings_new_full");
    bind(g.settings_is_writable, "g_settings_is_writable");
    bind(g.settings_get_boolean, "g_settings_get_boolean");
    bind(g.settings_set_boolean, "g_settings_set_boolean");
    bind(g.settings_sync, "g_settings_sync");
    bind(g.object_unref, "g_object_unref");
    g.loaded = all;
    return g;
  }();
  return gio.loaded ? &gio : nullptr;
}

// The media-handling settings, or null when the desktop has no usable switch.
GSettings* OpenMediaHandling(const Gio& g) {
  GSettingsSchemaSource* source = g.schema_source_get_default();  // not owned
  if (!source) return nullptr;
  GSettingsSchema* schema = g.schema_source_lookup(source, kSchema, TRUE);
  if (!schema) return nullptr;
  GSettings* settings = nullptr;
  // A relocatable schema has no path of its own: g_settings_new would abort on it.
  if (g.schema_get_path(schema) && g.schema_has_key(schema, kKey)) {
    GSettingsSchemaKey* key = g.schema_get_key(schema, kKey);
    const bool boolean =
        g.variant_type_equal(g.schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    g.schema_key_unref(key);
    if (boolean) settings = g.settings_new_full(schema, nullptr, nullptr);
  }
  g.schema_unref(schema);
  if (settings && !g.settings_is_writable(settings, kKey)) {
    g.object_unref(settings);
    settings = nullptr;
  }
  return settings;
}

class GSettingsAutoRun final : public IDesktopAutoRun {
 public:
  BOOL GetAutorunNever(BOOL* never) override {
    const Gio* g = LoadGio();
    GSettings* settings = g ? OpenMediaHandling(*g) : nullptr;
    if (!settings) return FALSE;
    const gboolean value = g->settings_get_boolean(settings, kKey);
    g->object_unref(settings);
    if (never) *never = value ? TRUE : FALSE;
    return TRUE;
  }

  BOOL SetAutorunNever(BOOL never) override {
    const Gio* g = LoadGio();
    GSettings* settings = g ? OpenMediaHandling(*g) : nullptr;
    if (!settings) return FALSE;
    const gboolean ok = g->settings_set_boolean(settings, kKey, never ? TRUE : FALSE);
    // Backends may write later (dconf through its service): a process that ends
    // right after, at exit or in a crash, must not lose the change.
    g->settings_sync();
    g->object_unref(settings);
    return ok ? TRUE : FALSE;
  }
};

}  // namespace

IDesktopAutoRun& DesktopAutoRun() {
  static GSettingsAutoRun desktop;
  return desktop;
}

}  // namespace platform
