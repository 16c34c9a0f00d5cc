/*
 * Shows one page at a time, chosen by the step its VocabImportSheet is in. The model's changed
 * signal leads to refresh(), which updates the current page or replaces it, and what the user does
 * on a page goes back into the model. The model ends the sheet through finish(), which reports the
 * count once and closes the dialog.
 */
#include "ui/dictionary/VocabImportDialog.h"

#include "services/L.h"
#include "ui/dictionary/VocabImportPages.h"
#include "ui/looks/Palette.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QPainter>

namespace quillon::ui {

using vocab_import::Step;

namespace {

// The kinds of file the import reads, in the order the file dialog offers them.
const QStringList kFilePatterns{"*.json", "*.csv", "*.tsv", "*.txt", "*.plist", "*.xml"};

} // namespace

VocabImportDialog::VocabImportDialog(std::function<void(int)> close,
                                     std::optional<vocab_import::PreviewStart> initial,
                                     VocabImport::Env env, QWidget* parent,
                                     vocab_import::Collaborators collaborators)
    : QDialog(parent)
    , m_close(std::move(close))
    , m_model(std::make_unique<VocabImportSheet>([this](int count) { finish(count); },
                                                 std::move(initial), std::move(env),
                                                 std::move(collaborators)))
    , m_frame(new QVBoxLayout(this))
{
    setWindowTitle(L("imp.title"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    followOwnerAppearance(*this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    connect(m_model.get(), &VocabImportSheet::changed, this, [this] { refresh(); });
    refresh();
}

VocabImportDialog::~VocabImportDialog() = default;

QWidget* VocabImportDialog::page() const
{
    return m_page;
}

void VocabImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_model->start();
}

void VocabImportDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
}

void VocabImportDialog::refresh()
{
    const Step step = m_model->step();
    // A second preview keeps the step but may have other candidates, and a preview page lays those
    // out only when it is built, so a changed previewCount() also forces a new page.
    const bool newPreview = step == Step::preview && m_model->previewCount() != m_shownPreview;
    if (m_page && m_shownStep == step && !newPreview) {
        m_page->refresh();
        return;
    }
    if (m_page) {
        m_frame->removeWidget(m_page);
        m_page->hide();
        // The old page may hold the button whose click led here, so it is hidden now and deleted
        // once control is back in the event loop.
        m_page->deleteLater();
    }
    m_shownStep = step;
    m_shownPreview = m_model->previewCount();
    m_page = vocab_import::makePage(
        step, *m_model, [this] { chooseFile(); }, this);
    m_frame->addWidget(m_page);
    m_page->show();
}

void VocabImportDialog::chooseFile()
{
    QFileDialog panel(this, L("imp.fileDetail"), QDir::homePath(),
                      L("imp.fileFilter", {kFilePatterns.join(u' ')}));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    m_model->importFile(panel.selectedFiles().constFirst());
}

void VocabImportDialog::reject()
{
    // Escape arrives here. QDialog's own reject() is not called, so the dialog stays open unless
    // the model cancels.
    switch (m_model->step()) {
    case Step::sources:
        m_model->cancel();
        return;
    case Step::preview:
        m_model->goBack();
        return;
    case Step::paste:
    case Step::message:
    case Step::guided:
        m_model->backToSources();
        return;
    }
}

void VocabImportDialog::closeEvent(QCloseEvent* event)
{
    // The base class is bypassed because its closeEvent() calls reject(), which on every step but
    // the sources only goes back.
    event->accept();
    m_model->cancel();
}

void VocabImportDialog::finish(int count)
{
    // Ending the sheet can be asked for more than once, for example by closing the window; the
    // flag lets the callback run a single time.
    if (m_finished)
        return;
    m_finished = true;
    if (m_close)
        m_close(count);
    // The count doubles as the dialog's result code, so a cancelled sheet ends with 0, the same
    // value as QDialog::Rejected.
    done(count);
}

VocabImportDialog* openVocabImportSheet(QWidget& parent, std::function<void(int)> close)
{
    auto* dialog = new VocabImportDialog(std::move(close), std::nullopt,
                                         VocabImport::Env{QDir::homePath(), true}, parent.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not wait for the sheet to end, and the sheet deletes itself, so a caller that
    // keeps the pointer needs a guarded one such as QPointer.
    dialog->open();
    return dialog;
}

} // namespace quillon::ui
