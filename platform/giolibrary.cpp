/*
 * Loads libgio once per process and fills a table of function pointers from it. The outcome is
 * kept either way, so a failed load is neither tried again nor reported twice.
 */
#include "platform/giolibrary.h"

#include "common/lazylibrary.h"
#include "common/problemlog.h"

namespace listra {

const GioLibrary *gioLibrary()
{
    // The initializer of a local static runs once, and other threads calling meanwhile wait for it
    // to finish.
    static const GioLibrary *const loaded = []() -> const GioLibrary * {
        static LazyLibrary so("libgio-2.0.so.0");
        // Static because its address is handed out and used long after the lambda has returned.
        static GioLibrary g{};
        // The chain stops at the first symbol that does not resolve, and a partly filled table is
        // never handed out.
        const bool complete = so.resolve("g_settings_schema_source_get_default", g.settings_schema_source_get_default)
                              && so.resolve("g_settings_schema_source_lookup", g.settings_schema_source_lookup)
                              && so.resolve("g_settings_schema_has_key", g.settings_schema_has_key)
                              && so.resolve("g_settings_schema_unref", g.settings_schema_unref)
                              && so.resolve("g_settings_new_full", g.settings_new_full)
                              && so.resolve("g_settings_get_boolean", g.settings_get_boolean)
                              && so.resolve("g_settings_set_boolean", g.settings_set_boolean)
                              && so.resolve("g_settings_sync", g.settings_sync)
                              && so.resolve("g_object_unref", g.object_unref);
        if (complete)
            return &g;
        ProblemLog::report(
            QStringLiteral("The desktop's notification settings cannot be changed: %1").arg(QString::fromStdString(so.error())));
        return nullptr;
    }();
    return loaded;
}

} // namespace listra
