#pragma once

#include <QDBusContext>
#include <QObject>

namespace listra {

// The object a service registers on the session bus, holding its adaptors: through its context
// an adaptor answers a call it refuses with an error (QtDBus sets the context on the registered
// object, not on the adaptor).
class BusObject final : public QObject, public QDBusContext {
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace listra
