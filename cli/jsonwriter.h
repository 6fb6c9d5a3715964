#pragma once

#include <QByteArray>
#include <QString>

namespace listra::cli {

// Writes JSON text with object keys in the order they are given (QJsonObject sorts them), and
// numbers in their shortest round-trip form.
class JsonWriter final {
public:
    // Indented: a value per line. OneLine: the whole text on one line, ", " between values.
    enum class Layout { Indented, OneLine };
    explicit JsonWriter(Layout layout = Layout::Indented) : _layout(layout) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const QString &name);
    void string(const QString &text);
    void number(double value);
    void integer(qint64 value);
    void boolean(bool value);
    void null();

    [[nodiscard]] const QByteArray &text() const { return _out; }

private:
    void separate();
    void writeString(const QString &text);
    void newline();

    Layout _layout;
    QByteArray _out;
    int _depth = 0;
    bool _first = true;
    bool _afterKey = false;
};

} // namespace listra::cli
