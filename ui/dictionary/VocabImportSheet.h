#pragma once
// The whole state of the vocabulary import sheet, without widgets: its steps, the rows of the
// sources it found with their scan states, the paste and guided texts, the preview with its
// selection and the room for terms added by hand, and the message page. Scans, window reads and
// file reads run on the pool; their results are applied on the main thread, and a sheet that is
// gone takes none. Every member belongs to the main executor.

#include "accessibility/WindowWordReader.h"
#include "core/Task.h"
#include "vocabulary/import/VocabImportTypes.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quillon::ui {

namespace vocab_import {

using VocabImport::App;

enum class Step { sources, paste, preview, message, guided };

// What the sheet does right after its start-up.
struct OpenApp
{
    App app;
    bool operator==(const OpenApp&) const = default;
};
struct PasteText
{
    QString text;
    bool operator==(const PasteText&) const = default;
};
struct ImportFile
{
    QString path;
    bool operator==(const ImportFile&) const = default;
};
struct Guide
{
    App app;
    std::optional<QString> text;
    bool operator==(const Guide&) const = default;
};
struct GuideRead
{
    App app;
    bool preview = false;
    bool operator==(const GuideRead&) const = default;
};
struct ShowSources
{
    bool operator==(const ShowSources&) const = default;
};
struct OpenTextReplacements
{
    bool operator==(const OpenTextReplacements&) const = default;
};
using PreviewStart = std::variant<OpenApp, PasteText, ImportFile, Guide, GuideRead, ShowSources,
                                  OpenTextReplacements>;

// The start argument of the sheet preview: "open:APP", "text", "paste:TEXT", "file:PATH",
// "guide-read:APP", "guide-preview:APP", "guide:APP[:TEXT]", else the sources.
PreviewStart previewStartFromArgument(const QString& argument);

struct Message
{
    QString title;
    QString text;
    std::optional<QString> detail;
    bool offerPaste = false;
    // The token of the file read this message announces; its result is applied only while the
    // message shown still carries it.
    std::optional<QUuid> reading;
    bool operator==(const Message&) const = default;
};

struct RowState
{
    enum class Kind { ready, failed, loading, needsAccess, noAccess, cloud, notFound };
    Kind kind = Kind::loading;
    VocabImport::Scan scan; // ready only
    QString failure;        // failed only
    bool operator==(const RowState&) const = default;
};

struct SourceRow
{
    // The application's raw value, or "textReplacements".
    QString id;
    std::optional<App> app;
    QString name;
    // The id whose icon the row shows: the application's, when it is installed on this desktop.
    std::optional<QString> iconId;
    RowState state;
};

inline const QString kTextReplacementsRow = QStringLiteral("textReplacements");

// Reads one application and tells its row state.
RowState scanRowState(App app, const VocabImport::Env& env, bool allowAccess);

// What a file read gives the sheet.
struct FileOutcome
{
    enum class Kind { scan, failed, tooBig };
    Kind kind = Kind::failed;
    VocabImport::Scan scan;
    std::optional<QString> detail;
};
FileOutcome fileOutcome(const Result<VocabImport::Scan>& read);

enum class UserTap { no, yes };

// Reads another application's window; the real one goes over the desktop's accessibility.
using WindowRead = std::function<Task<WindowWordReader::Outcome>(App)>;
// Brings another application to the front, starting it when it is not running.
using AppOpener = std::function<void(App)>;

struct Collaborators
{
    WindowRead readWindow;
    AppOpener openApp;
};
// The real window reader and opener of this desktop.
Collaborators desktopCollaborators();

} // namespace vocab_import

class VocabImportSheet : public QObject
{
    Q_OBJECT

public:
    using Step = vocab_import::Step;
    using App = VocabImport::App;

    VocabImportSheet(
        std::function<void(int)> close, std::optional<vocab_import::PreviewStart> initial,
        VocabImport::Env env,
        vocab_import::Collaborators collaborators = vocab_import::desktopCollaborators());
    ~VocabImportSheet() override;

    // Builds the rows, starts the scans and acts on `initial`; once per sheet.
    void start();

    // Reading the state.
    Step step() const { return m_step; }
    const QList<vocab_import::SourceRow>& rows() const { return m_rows; }
    const QString& pasteText() const { return m_pasteText; }
    const QString& pasteOwner() const { return m_pasteOwner; }
    std::optional<App> guidedApp() const { return m_guidedApp; }
    const QStringList& windowWords() const { return m_windowWords; }
    bool readingWindow() const { return m_readingWindow; }
    const std::optional<QString>& readNote() const { return m_readNote; }
    bool guidedInstalled() const { return m_guidedInstalled; }
    const QString& previewTitle() const { return m_previewTitle; }
    const VocabImport::Prepared& prepared() const { return m_prepared; }
    const QSet<int>& selected() const { return m_selected; }
    Step backTo() const { return m_backTo; }
    const std::optional<vocab_import::Message>& message() const { return m_message; }
    // How many previews have opened: a view tells a new preview from a changed selection.
    int previewCount() const { return m_previewCount; }

    // Sources page.
    QString statusLine(const vocab_import::SourceRow& row) const;
    bool isDimmed(const vocab_import::SourceRow& row) const;
    bool hasApplicationRows() const;
    void setState(const vocab_import::RowState& state, App app);
    void open(int rowIndex, vocab_import::UserTap tap);
    void cancel();

    // Paste and file entries.
    void setPasteOwner(std::optional<App> owner);
    void setPasteText(const QString& text);
    void openPaste(Step backTo);
    bool pasteIsEmpty() const;
    void previewPasted();
    void importFile(const QString& path);
    void applyFile(const vocab_import::FileOutcome& outcome, const QUuid& reading,
                   const QString& path);

    // Preview.
    void showPreview(const QString& title, const QList<VocabImport::Entry>& entries, int snippets,
                     const std::optional<QString>& source, Step backTo);
    void toggleAll(bool allSelected);
    void toggle(int id);
    void goBack();
    bool allSelected() const;
    int room() const;
    // The smaller of the room and the ticked candidates.
    int importCount() const;
    QString previewSubtitle() const;
    QString importButtonTitle() const;
    QString selectToggleTitle() const;
    // The limit line, when fewer terms fit than are ticked.
    std::optional<QString> limitLine() const;
    QStringList leftOutLines() const;
    void importSelected();

    // Guided step.
    void startGuide(App app);
    void openApp(App app);
    void readWindow(App app, std::function<void()> then = {});
    void applyRead(const WindowWordReader::Outcome& outcome, App app,
                   const std::function<void()>& then);
    bool guidedIsEmpty() const;
    void previewGuide(App app);
    void previewWindowWords(bool preview, App app);
    void backToSources();

signals:
    void changed();

private:
    void actOnInitial();
    void scanInBackground(App app, bool allowAccess, bool reopen);
    void showMessage(vocab_import::Message message);
    QList<VocabImport::Entry> pastedEntries(bool windowLabels, int* snippets) const;
    int firstRowOf(App app) const;

    std::function<void(int)> m_close;
    std::optional<vocab_import::PreviewStart> m_initial;
    VocabImport::Env m_env;
    vocab_import::Collaborators m_collaborators;

    Step m_step = Step::sources;
    QList<vocab_import::SourceRow> m_rows;
    bool m_started = false;
    QString m_pasteText;
    QString m_pasteOwner;
    std::optional<App> m_guidedApp;
    QStringList m_windowWords;
    bool m_readingWindow = false;
    std::optional<QString> m_readNote;
    bool m_guidedInstalled = false;
    QString m_previewTitle;
    VocabImport::Prepared m_prepared;
    QSet<int> m_selected;
    Step m_backTo = Step::sources;
    std::optional<vocab_import::Message> m_message;
    int m_previewCount = 0;
    // Results of background work hold this weakly: a sheet that is gone takes none.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::ui
