// GLib first: its headers use names that Qt defines as macros.
#include "platform/desktopsettings.h"

#include <gio/gio.h>

namespace platform {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.media-handling";
constexpr char kKey[] = "autorun-never";

// The media-handling settings, or null when the desktop has no usable switch.
GSettings* OpenMediaHandling() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // not owned
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (!schema) return nullptr;
  GSettings* settings = nullptr;
  // A relocatable schema has no path of its own: g_settings_new would abort on it.
  if (g_settings_schema_get_path(schema) && g_settings_schema_has_key(schema, kKey)) {
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kKey);
    const bool boolean =
        g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    g_settings_schema_key_unref(key);
    if (boolean) settings = g_settings_new_full(schema, nullptr, nullptr);
  }
  g_settings_schema_unref(schema);
  if (settings && !g_settings_is_writable(settings, kKey)) {
    g_object_unref(settings);
    settings = nullptr;
  }
  return settings;
}

class GSettingsAutoRun final : public IDesktopAutoRun {
 public:
  BOOL GetAutorunNever(BOOL* never) override {
    GSettings* settings = OpenMediaHandling();
    if (!settings) return FALSE;
    const gboolean value = g_settings_get_boolean(settings, kKey);
    g_object_unref(settings);
    if (never) *never = value ? TRUE : FALSE;
    return TRUE;
  }

  BOOL SetAutorunNever(BOOL never) override {
    GSettings* settings = OpenMediaHandling();
    if (!settings) return FALSE;
    const gboolean ok = g_settings_set_boolean(settings, kKey, never ? TRUE : FALSE);
    // Backends may write later (dconf through its service): a process that ends
    // right after, at exit or in a crash, must not lose the change.
    g_settings_sync();
    g_object_unref(settings);
    return ok ? TRUE : FALSE;
  }
};

}  // namespace

IDesktopAutoRun& DesktopAutoRun() {
  static GSettingsAutoRun desktop;
  return desktop;
}

}  // namespace platform
