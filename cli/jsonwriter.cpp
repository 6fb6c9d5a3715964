/*
 * Builds JSON text piece by piece in one byte buffer. Whatever starts a key or a value first goes
 * through separate(), which puts in the comma, line break and indentation due before it. The state
 * between calls is the depth, whether the open container is still empty, and whether a key is
 * waiting for its value. The caller must give the calls in document order, pair each begin with
 * its end and follow each key with one value.
 */
#include "cli/jsonwriter.h"

#include <QLocale>

#include <cmath>

namespace listra::cli {

void JsonWriter::newline()
{
    if (_layout == Layout::OneLine)
        return;
    _out += '\n';
    _out += QByteArray(_depth * 2, ' ');
}

void JsonWriter::separate()
{
    // The value stays on its key's line, and the comma was already written before the key.
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_depth == 0)
        return;
    if (!_first)
        _out += _layout == Layout::OneLine ? ", " : ",";
    newline();
    _first = false;
}

void JsonWriter::beginObject()
{
    separate();
    _out += '{';
    ++_depth;
    _first = true;
}

void JsonWriter::endObject()
{
    // The depth drops first so that the brace lines up with the line that opened the object; an
    // empty object gets no break and stays {}.
    --_depth;
    if (!_first)
        newline();
    _out += '}';
    // The closed object is itself a member of its parent, so the parent cannot be empty now. That
    // is why one flag does for all depths, without a stack.
    _first = false;
}

void JsonWriter::beginArray()
{
    separate();
    _out += '[';
    ++_depth;
    _first = true;
}

void JsonWriter::endArray()
{
    --_depth;
    if (!_first)
        newline();
    _out += ']';
    _first = false;
}

void JsonWriter::key(const QString &name)
{
    separate();
    // Calling string() here would run separate() twice and put a stray comma before the name.
    writeString(name);
    _out += ": ";
    _afterKey = true;
}

void JsonWriter::string(const QString &text)
{
    separate();
    writeString(text);
}

void JsonWriter::writeString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate without its partner has no UTF-8 form; JSON's escape keeps it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            escaped += c;
            escaped += text[++i];
            continue;
        }
        if (c.isSurrogate()) {
            escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case u'"': escaped += QLatin1String("\\\""); break;
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\r': escaped += QLatin1String("\\r"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        case u'\b': escaped += QLatin1String("\\b"); break;
        case u'\f': escaped += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    _out += escaped.toUtf8();
}

void JsonWriter::number(double value)
{
    separate();
    // JSON has no number for NaN or the infinities.
    if (!std::isfinite(value)) {
        _out += "null";
        return;
    }
    _out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::integer(qint64 value)
{
    separate();
    _out += QByteArray::number(value);
}

void JsonWriter::boolean(bool value)
{
    separate();
    _out += value ? "true" : "false";
}

void JsonWriter::null()
{
    separate();
    _out += "null";
}

} // namespace listra::cli
