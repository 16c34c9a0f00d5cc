// The import sheet's interface costs, off screen: the first frame of the sheet on a home with all
// seven source applications (their scans run after it), a preview of 1,000 candidates opening,
// (the rows it shows at once), and one tick repainting the built list. Prints one JSON line with
// the medians in milliseconds beside the goals (200, 150, 16).
//
//     build/default/bench/vocab-import-bench [runs]

#include "core/GeneralPool.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "vocabulary/import/VocabImportApps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillon;

namespace {

constexpr int kDefaultRuns = 7;
constexpr int kCandidates = 1000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

QString thousandTerms()
{
    QStringList lines;
    for (int index = 0; index < kCandidates; ++index)
        lines << QStringLiteral("Term%1").arg(index);
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultRuns;
    QTemporaryDir home;
    const VocabImport::Env env{home.path(), false};
    for (VocabImport::App app : VocabImport::allApps())
        QDir().mkpath(env.applicationSupport(VocabImport::supportFolder(app)));
    const QString terms = thousandTerms();

    std::vector<double> firstFrame, preview, tick;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<ui::VocabImportDialog> sheet;
        firstFrame.push_back(millisecondsOf([&] {
            sheet = std::make_unique<ui::VocabImportDialog>([](int) {}, std::nullopt, env);
            sheet->show();
            sheet->grab();
        }));
        sheet->model().setPasteText(terms);
        preview.push_back(millisecondsOf([&] {
            sheet->model().previewPasted();
            sheet->grab();
        }));
        // The tick on the whole list: every row built.
        for (int turn = 0; turn < kCandidates / 50; ++turn)
            QApplication::processEvents();
        tick.push_back(millisecondsOf([&] {
            sheet->model().toggle(0);
            sheet->grab();
        }));
        QApplication::processEvents();
    }
    std::printf("{\"firstFrameMs\":%.1f,\"firstFrameGoalMs\":200,\"preview1000Ms\":%.1f,"
                "\"previewGoalMs\":150,\"tickMs\":%.1f,\"tickGoalMs\":16,\"runs\":%d}\n",
                median(firstFrame), median(preview), median(tick), runs);
    return 0;
}
