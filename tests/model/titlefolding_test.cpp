/*
 * Checks that a title search ignores case, accents, ligatures and letter width, by folding both
 * the typed text and the title and then looking for one inside the other.
 */
#include "model/titlefolding.h"

#include <gtest/gtest.h>

using namespace listra;

TEST(TitleFolding, TypedTextFindsTitlesWhateverTheirCaseAndAccents)
{
    struct Case {
        const char16_t *typed;
        const char16_t *title;
        bool found;
    };
    // Folding can change the length: "ß" becomes "ss" and "Æ" becomes "ae". A position found in
    // folded text is therefore not a position in the title.
    const Case cases[] = {
        {u"estacion", u"Lección 4: En la Estación", true},
        {u"ESTACIÓN", u"en la estacion", true}, // accents typed, none in the title
        {u"leccion", u"Lección", true},
        {u"lecci\u00F3n", u"Leccio\u0301n", true}, // composed against decomposed
        {u"strasse", u"Die Straße", true},
        {u"STRASSE", u"DIE STRAẞE", true},
        {u"lodz", u"Łódź", true},
        {u"oresund", u"Øresund", true},
        {u"aero", u"Ærø", true},
        {u"istanbul", u"İstanbul", true},
        {u"profile", u"Pro\uFB01le", true},
        {u"lesson", u"ＬＥＳＳＯＮ 1", true}, // full-width letters
        {u"σοφια", u"ΣΟΦΙΑ", true},
        {u"sofia", u"ΣΟΦΙΑ", false}, // another script is not spelt in Latin letters
        {u"Lesson 12", u"lesson 12", true},
        {u"lesson 2", u"Lesson 12", false},
        {u"son 1", u"Lesson 12", true},
        {u"e", u"ç", false}, // a mark goes, the letter stays
        {u"", u"anything", true},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString title = QString::fromUtf16(c.title);
        // A plain substring search without word boundaries: "son 1" is found across two words of
        // "Lesson 12", "lesson 2" is not, and empty text matches any title.
        EXPECT_EQ(foldedForMatching(title).contains(foldedForMatching(typed)), c.found)
            << typed.toStdString() << " in " << title.toStdString() << ": "
            << foldedForMatching(title).toStdString();
    }
}
