#pragma once

#include "platform/booleansetting.h"

namespace listra {

// A boolean key of a GSettings schema (dconf on a desktop), through libgio loaded at the first use.
class GSettingsBoolean final : public BooleanSetting {
public:
    // Why not when libgio, the schema or the key is missing: asking GSettings for a schema that
    // is not installed would end the process.
    [[nodiscard]] static Result<std::unique_ptr<BooleanSetting>> open(const char *schemaId, const char *key);
    ~GSettingsBoolean() override;
    GSettingsBoolean(const GSettingsBoolean &) = delete;
    GSettingsBoolean &operator=(const GSettingsBoolean &) = delete;

    Result<bool> read() override;
    Status write(bool value) override;

private:
    GSettingsBoolean(void *settings, const char *schemaId, const char *key)
        : _settings(settings), _schemaId(schemaId), _key(key)
    {
    }

    void *_settings; // GSettings, kept for the life of the object
    const char *_schemaId;
    const char *_key;
};

} // namespace listra
