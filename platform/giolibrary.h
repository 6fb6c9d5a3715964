#pragma once

#include <gio/gio.h>

namespace listra {

// The GSettings calls do-not-disturb makes on GNOME, reached through libgio loaded at the first
// use: most sessions never need it, and it would otherwise load before the window appears.
struct GioLibrary {
    decltype(&g_settings_schema_source_get_default) settings_schema_source_get_default;
    decltype(&g_settings_schema_source_lookup) settings_schema_source_lookup;
    decltype(&g_settings_schema_has_key) settings_schema_has_key;
    decltype(&g_settings_schema_unref) settings_schema_unref;
    decltype(&g_settings_new_full) settings_new_full;
    decltype(&g_settings_get_boolean) settings_get_boolean;
    decltype(&g_settings_set_boolean) settings_set_boolean;
    decltype(&g_settings_sync) settings_sync;
    decltype(&g_object_unref) object_unref;
};

// Null when libgio cannot be loaded, the reason then in the problem log. The first call loads it.
[[nodiscard]] const GioLibrary *gioLibrary();

} // namespace listra
