#include "model/titlefolding.h"

namespace listra {

namespace {

// Latin letters that are letters of their own rather than a letter with a mark, so that
// decomposition leaves them alone; a reader without them on the keyboard types these.
QStringView plainSpellingOf(char16_t c)
{
    switch (c) {
    case u'ß': return u"ss";
    case u'æ': return u"ae";
    case u'œ': return u"oe";
    case u'ø': return u"o";
    case u'ł': return u"l";
    case u'đ': return u"d";
    case u'ð': return u"d";
    case u'ħ': return u"h";
    case u'ı': return u"i";
    case u'ŧ': return u"t";
    case u'þ': return u"th";
    default: return {};
    }
}

} // namespace

QString foldedForMatching(const QString &text)
{
    // Most titles are plain ASCII: lower case is all there is to do, in one pass.
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    bool ascii = true;
    for (qsizetype i = 0; i < text.size() && ascii; ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 0x80;
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    if (ascii)
        return lower;
    const QString folded = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString result;
    result.reserve(folded.size());
    for (const QChar c : folded) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        if (const QStringView plain = plainSpellingOf(c.unicode()); !plain.isEmpty())
            result.append(plain);
        else
            result.append(c);
    }
    return result;
}

} // namespace listra
