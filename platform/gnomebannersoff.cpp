/*
 * Hides GNOME's notification banners through GSettings, with every GLib call going through the
 * table from gioLibrary(). create() makes an object only once the library, the schema and the key
 * have been found, so turnOn() and the destructor use the table without a null check. Nothing here
 * sets the key back to true.
 */
#include "platform/gnomebannersoff.h"

#include "platform/giolibrary.h"

#include <cstdio>

namespace listra {

std::unique_ptr<GnomeBannersOff> GnomeBannersOff::create()
{
    const GioLibrary *gio = gioLibrary();
    if (!gio)
        return nullptr;
    // Asking for a schema that is not installed would abort the process: look it up first.
    GSettingsSchemaSource *source = gio->settings_schema_source_get_default();
    GSettingsSchema *schema = source ? gio->settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema)
        return nullptr;
    GSettings *settings = nullptr;
    if (gio->settings_schema_has_key(schema, keyName))
        settings = gio->settings_new_full(schema, nullptr, nullptr);
    // The settings object holds its own reference to the schema, so ours is dropped here whether
    // or not one was made.
    gio->settings_schema_unref(schema);
    if (!settings)
        return nullptr;
    return std::unique_ptr<GnomeBannersOff>(new GnomeBannersOff(settings));
}

GnomeBannersOff::~GnomeBannersOff()
{
    gioLibrary()->object_unref(_settings);
}

void GnomeBannersOff::turnOn()
{
    const GioLibrary *gio = gioLibrary();
    auto *settings = static_cast<GSettings *>(_settings);
    // Already false, by the user's choice or an earlier call: no write and no message.
    if (!gio->settings_get_boolean(settings, keyName))
        return;
    if (!gio->settings_set_boolean(settings, keyName, FALSE)) {
        std::printf("Do not disturb could not be turned on: %s %s cannot be written\n", schemaId, keyName);
        std::fflush(stdout);
        return;
    }
    // GSettings writes are asynchronous; waiting here keeps the change even if the program ends
    // right after.
    gio->settings_sync();
    std::printf("Do not disturb turned on: notification banners hidden (%s %s)\n", schemaId, keyName);
    std::fflush(stdout);
}

} // namespace listra
