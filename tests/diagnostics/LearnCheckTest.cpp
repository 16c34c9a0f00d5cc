#include "diagnostics/LearnCheck.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace quillon::diagnostics;

TEST(Explore, RealTools)
{
    int failures = 0;
    int n = 0;
    for (const EditPairRow& row : editPairCorpus()) {
        ++n;
        const RowOutcome outcome = checkEditPairRow(row);
        if (!outcome.passed) {
            ++failures;
            std::cout << n << " " << outcome.line.toStdString() << "\n";
        }
    }
    for (const PastedChunkRow& row : pastedChunkRows()) {
        const RowOutcome outcome = checkPastedChunkRow(row);
        if (!outcome.passed) {
            ++failures;
            std::cout << outcome.line.toStdString() << "\n";
        }
    }
    std::cout << "failures " << failures << "\n";
}
