// The interface font in every language the picker offers: each letter of the language's texts
// is drawn by one of the font's own families, none taller than the first, whose height the line
// takes; so no glyph stands above or below its line.

#include "ui/looks/InterfaceFont.h"

#include "services/L.h"
#include "services/UILanguage.h"

#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Interface text's usual size, in pixels.
constexpr int kTextPixels = 13;
// Rounding in the fonts' metrics.
constexpr double kMetricsTolerance = 0.5;

QFontMetricsF metricsOf(const QString& family)
{
    QFont font(family);
    font.setPixelSize(kTextPixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QFontMetricsF(font);
}

// Letters and the vowel signs and tones that sit on them.
bool isWritten(char32_t character)
{
    return QChar::isLetter(character) || QChar::isMark(character);
}

// The characters of the texts that none of the families draws, or only one taller than the
// first: those would stand out of the line.
QString outOfLine(const QStringList& families, const QStringList& texts)
{
    const QFontMetricsF first = metricsOf(families.value(0));
    std::set<char32_t> out;
    for (const QString& text : texts) {
        for (const char32_t character : text.toUcs4()) {
            if (!isWritten(character) || out.count(character))
                continue;
            const auto drawing =
                std::find_if(families.begin(), families.end(), [&](const QString& family) {
                    return metricsOf(family).inFontUcs4(character);
                });
            if (drawing == families.end() ||
                metricsOf(*drawing).ascent() > first.ascent() + kMetricsTolerance ||
                metricsOf(*drawing).descent() > first.descent() + kMetricsTolerance)
                out.insert(character);
        }
    }
    QString shown;
    for (const char32_t character : out)
        shown += QString::fromUcs4(&character, 1);
    return shown;
}

TEST(InterfaceFont, EveryLetterOfEachInterfaceLanguageStandsWithinItsLine)
{
    for (const UILanguage& language : supportedUILanguages()) {
        SCOPED_TRACE(language.code.toStdString());
        const QStringList texts = loadStrings(language.code).values() + QStringList{language.name};
        ASSERT_GT(texts.size(), 1) << "no table";
        const QStringList families = interfaceFont(language.code, QApplication::font()).families();
        const QString out = outOfLine(families, texts);
        EXPECT_TRUE(out.isEmpty()) << "\"" << out.toStdString() << "\" stand out of a line of "
                                   << families.join(u',').toStdString();
    }
}

} // namespace
