#pragma once
// The five pages of the import sheet, each a header, a divider, a body, a divider and a footer
// over the sheet's model. A page shows the model as it is and updates itself when the model
// changes, in place where the user types or scrolls (the editors, the candidate list).

#include "ui/dictionary/VocabImportSheet.h"

#include <QWidget>

#include <functional>

namespace quillon::ui::vocab_import {

class Page : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

// `chooseFile` runs the file entry's dialog.
Page* makePage(Step step, VocabImportSheet& sheet, std::function<void()> chooseFile,
               QWidget* parent);

} // namespace quillon::ui::vocab_import
