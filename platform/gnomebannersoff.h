#pragma once

#include "platform/donotdisturb.h"

#include <memory>

namespace listra {

// GNOME's do-not-disturb: the GSettings key org.gnome.desktop.notifications show-banners set to
// false. It stays so after the program ends, as the desktop's own switch does.
class GnomeBannersOff final : public DoNotDisturb {
public:
    // Null when the schema (or the key, or libgio) is not installed: nothing could switch it.
    [[nodiscard]] static std::unique_ptr<GnomeBannersOff> create();
    ~GnomeBannersOff() override;
    GnomeBannersOff(const GnomeBannersOff &) = delete;
    GnomeBannersOff &operator=(const GnomeBannersOff &) = delete;

    void turnOn() override;

    static constexpr const char *schemaId = "org.gnome.desktop.notifications";
    static constexpr const char *keyName = "show-banners";

private:
    explicit GnomeBannersOff(void *settings) : _settings(settings) {}

    void *_settings; // GSettings, kept for the life of the object
};

} // namespace listra
