// GLib's headers come before Qt's, whose "signals" keyword would change them.
#include "platform/giolibrary.h"

#include "platform/gsettingsboolean.h"

namespace listra {

Result<std::unique_ptr<BooleanSetting>> GSettingsBoolean::open(const char *schemaId, const char *key)
{
    const GioLibrary *gio = gioLibrary();
    if (!gio)
        return Error{QStringLiteral("libgio cannot be loaded")};
    GSettingsSchemaSource *source = gio->settings_schema_source_get_default();
    // The default source is null where no schemas are installed at all; TRUE makes the lookup go
    // on into the parent sources.
    GSettingsSchema *schema = source ? gio->settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema)
        return Error{QStringLiteral("the settings schema %1 is not installed").arg(QLatin1String(schemaId))};
    GSettings *settings = nullptr;
    // Checked beforehand because GSettings ends the process when a key its schema lacks is read.
    if (gio->settings_schema_has_key(schema, key))
        settings = gio->settings_new_full(schema, nullptr, nullptr);
    // Released on both paths: a settings object holds its own reference to the schema.
    gio->settings_schema_unref(schema);
    if (!settings)
        return Error{QStringLiteral("the settings schema %1 has no key %2").arg(QLatin1String(schemaId), QLatin1String(key))};
    // The two strings are kept as pointers, not copied, so they must outlive the object.
    return std::unique_ptr<BooleanSetting>(new GSettingsBoolean(settings, schemaId, key));
}

GSettingsBoolean::~GSettingsBoolean()
{
    // Never null here: an object exists only after open got the library, and that result is kept.
    gioLibrary()->object_unref(_settings);
}

Result<bool> GSettingsBoolean::read()
{
    return gioLibrary()->settings_get_boolean(static_cast<GSettings *>(_settings), _key) != FALSE;
}

Status GSettingsBoolean::write(bool value)
{
    const GioLibrary *gio = gioLibrary();
    if (!gio->settings_set_boolean(static_cast<GSettings *>(_settings), _key, value ? TRUE : FALSE))
        return Error{QStringLiteral("%1 %2 cannot be written").arg(QLatin1String(_schemaId), QLatin1String(_key))};
    // Setting a key only queues the change; the sync blocks until it has been handed over, so it
    // is not lost if the program ends right after.
    gio->settings_sync();
    return {};
}

} // namespace listra
