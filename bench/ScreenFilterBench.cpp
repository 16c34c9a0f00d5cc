// The screen filter's loads from its performance rule: with a budget of 0.15 s every call must
// return within 400 ms, finished or passing every line on. Prints one JSON line per load.

#include "session/ScreenFilter.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace quillon;
    // The fixed seed makes the loads repeatable from run to run with the same standard library, so
    // that times can be compared.
    std::mt19937 random(7);
    const auto word = [&random] {
        // Both bounds are inclusive: words have 4 to 9 letters, from a to z.
        std::uniform_int_distribution<int> length(4, 9), letter('a', 'z');
        QString w;
        for (int i = length(random); i > 0; --i)
            w += QChar(letter(random));
        return w;
    };
    const auto wordsOf = [&](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << word();
        return list.join(QLatin1Char(' '));
    };
    const QString common = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经"
        "十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相"
        "全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果");
    // Characters are joined without spaces, so these lines offer no word breaks. The upper bound
    // is inclusive, hence the size less one.
    const auto chinese = [&](int count) {
        std::uniform_int_distribution<int> pick(0, int(common.size()) - 1);
        QString text;
        for (int i = 0; i < count; ++i)
            text += common[pick(random)];
        return text;
    };
    // Takes a function rather than a finished string, so that every line is drawn afresh.
    const auto lines = [](int count, const std::function<QString()>& make) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << make();
        return list;
    };
    // All the loads are built here, before the first filter call. Braced initialisers run from
    // left to right, so the lines are drawn before their transcript and the random sequence is
    // spent in a fixed order.
    const struct
    {
        const char* name;
        QStringList lines;
        QString transcript;
    } loads[] = {
        {"2000 lines of 8 words, 1500 words", lines(2000, [&] { return wordsOf(8); }), wordsOf(1500)},
        {"5000 lines of 8 words, 3000 words", lines(5000, [&] { return wordsOf(8); }), wordsOf(3000)},
        {"5000 lines of 30 characters, 3000 characters", lines(5000, [&] { return chinese(30); }),
         chinese(3000)},
    };
    for (const auto& load : loads) {
        const ScreenFilter::Result result = ScreenFilter::filter(load.lines, load.transcript, 0.15);
        // An empty "unfiltered" means the result carried no reason. The bytes behind qPrintable
        // last until the end of this statement, so they must be printed within it.
        std::printf("{\"load\": \"%s\", \"ms\": %.1f, \"unfiltered\": \"%s\", \"kept\": %zu}\n",
                    load.name, result.ms,
                    result.unfiltered ? qPrintable(*result.unfiltered) : "", result.kept.size());
    }
    return 0;
}
