#pragma once

#include "platform/booleansetting.h"

#include <QString>

namespace listra {

// A boolean property of an Xfconf channel, through the Xfconf service on the session bus. A
// property never set reads as false, as Xfce's own programs take it.
class XfconfBoolean final : public BooleanSetting {
public:
    XfconfBoolean(QString channel, QString property);

    Result<bool> read() override;
    Status write(bool value) override;

    static constexpr const char *serviceName = "org.xfce.Xfconf";
    static constexpr const char *objectPath = "/org/xfce/Xfconf";

private:
    QString _channel;
    QString _property;
};

} // namespace listra
