#pragma once

#include <QtGlobal>

// Defines `static void function()`, which registers the Qt resources that a static library
// compiles in from NAME.qrc the first time it is called; later calls do nothing. Use it at file
// scope outside any namespace: Q_INIT_RESOURCE declares Qt's registration function where it
// stands, and inside a namespace that declaration names a function that does not exist.
#define LISTRA_RESOURCE_LOADER(function, name)                                                   \
    static void function()                                                                      \
    {                                                                                           \
        static const bool loaded = [] {                                                         \
            Q_INIT_RESOURCE(name);                                                              \
            return true;                                                                        \
        }();                                                                                    \
        (void)loaded;                                                                           \
    }
