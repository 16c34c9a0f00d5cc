#pragma once
// The sheet of one recording: its day and time with the summary line, the text, and the copy,
// reveal, more and done actions.

#include "history/HistoryItem.h"

#include <QDialog>

namespace quillon::ui {

class HistoryDetail : public QDialog
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 560;

    HistoryDetail(const HistoryItem& item, bool play, QWidget* parent = nullptr);
};

} // namespace quillon::ui
