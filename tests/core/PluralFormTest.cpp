/*
 * Checks, from a table of language tags and counts, which plural form a count takes.
 */
#include "core/PluralForm.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

TEST(PluralForm, ACountTakesTheSingularWhereItsLanguageDoes)
{
    // In Russian 21 takes the singular but 11 does not, so the last digit alone does not decide.
    // The region matters too: zero is singular for pt-BR and not for pt-PT. An unknown language
    // gives the other form even for 1.
    const struct
    {
        const char* language;
        long long count;
        PluralForm form;
    } cases[] = {
        {"en", 1, PluralForm::one},        {"en", 0, PluralForm::other},
        {"en", 2, PluralForm::other},      {"en", 21, PluralForm::other},
        {"fr", 0, PluralForm::one},        {"fr", 1, PluralForm::one},
        {"fr", 2, PluralForm::other},      {"ru", 1, PluralForm::one},
        {"ru", 21, PluralForm::one},       {"ru", 11, PluralForm::other},
        {"ru", 5, PluralForm::other},      {"ja", 1, PluralForm::other},
        {"zh-Hans", 1, PluralForm::other}, {"pt-BR", 0, PluralForm::one},
        {"pt-PT", 0, PluralForm::other},   {"ar", 1, PluralForm::one},
        {"ar", 2, PluralForm::other},      {"xx-unknown", 1, PluralForm::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        EXPECT_EQ(pluralForm(QString::fromLatin1(c.language), c.count), c.form);
    }
}

} // namespace
