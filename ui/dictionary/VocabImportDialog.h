#pragma once
// The vocabulary import sheet on screen: a window-modal 540 × 620 dialog over its model that
// shows the page of the model's step (sources, paste, preview, message, guided) and follows every
// change. Escape leads back (from the sources it cancels); closing the window cancels. The file
// entry runs Qt's own file dialog. When the sheet ends its `close` gets the number of terms added
// (0 when cancelled) and the dialog goes away.

#include "ui/dictionary/VocabImportSheet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace quillon::ui {

namespace vocab_import {
class Page;
}

class VocabImportDialog : public QDialog
{
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 620;

    VocabImportDialog(
        std::function<void(int)> close, std::optional<vocab_import::PreviewStart> initial,
        VocabImport::Env env, QWidget* parent = nullptr,
        vocab_import::Collaborators collaborators = vocab_import::desktopCollaborators());
    ~VocabImportDialog() override;

    VocabImportSheet& model() { return *m_model; }
    // The page shown now.
    QWidget* page() const;
    // The file entry: Qt's own file dialog, modal, one existing file of the import's kinds.
    void chooseFile();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void finish(int count);

    std::function<void(int)> m_close;
    std::unique_ptr<VocabImportSheet> m_model;
    QVBoxLayout* m_frame;
    vocab_import::Page* m_page = nullptr;
    std::optional<vocab_import::Step> m_shownStep;
    int m_shownPreview = -1;
    bool m_finished = false;
};

// Where the dictionary page opens the sheet: over `parent`'s window, on the user's own home
// folder. The dialog deletes itself once `close` has been called.
VocabImportDialog* openVocabImportSheet(QWidget& parent, std::function<void(int)> close);

} // namespace quillon::ui
