/*
 * Drives the vocabulary import sheet as a state machine: each entry point ends by choosing a step,
 * storing what that step shows and emitting changed(). Scans of applications, pasted text,
 * imported files and window reads all arrive as entry lists, which showPreview turns into
 * candidates with a first selection. From there importSelected merges the ticked terms and closes
 * the sheet with the resulting count. Slow reads run on the pool with copies of what they need,
 * then post back to the main executor, where m_alive is checked before the sheet is touched.
 * start() has to run once before the rows exist, because scan results for an application without a
 * row are dropped.
 */
#include "ui/dictionary/VocabImportSheet.h"

#include "core/Executor.h"
#include "platform/ForeignApplications.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/settings/Prefs.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportCountLines.h"
#include "vocabulary/import/VocabImportEntries.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportPrepare.h"
#include "vocabulary/import/VocabImportReaders.h"
#include "vocabulary/import/VocabImportTarget.h"
#include "vocabulary/import/VocabImportTextReplacements.h"

#include <QFileInfo>

namespace quillon::ui {

namespace vocab_import {

namespace {

using Kind = RowState::Kind;

// The size limit of a settings file and of an import file, in megabytes, as the texts name it.
constexpr int kLimitMegabytes = 2;
const QString kNoWordsFound = QStringLiteral("no words found");
// Window text is outside input: however much a window shows, the sheet keeps this many words.
constexpr qsizetype kMaxWindowWords = 8000;

// For the kinds that carry no payload. Ready needs its scan and failed its detail, so those two
// are built in full where they arise.
RowState stateOf(Kind kind)
{
    return RowState{kind, {}, {}};
}

QString nameOf(App app)
{
    return VocabImport::name(app);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The installed bundle's id, on the user's own desktop only.
std::optional<QString> installedBundleId(App app, const VocabImport::Env& env)
{
    // isReal is tested first, so any other environment never asks the desktop where the
    // application is.
    if (!env.isReal || !VocabImport::applicationURL(app))
        return std::nullopt;
    return VocabImport::bundleIdentifiers(app).value(0);
}

bool isInstalledOnDesktop(App app, const VocabImport::Env& env)
{
    return env.isReal && VocabImport::applicationURL(app).has_value();
}

// A bare prefix still matches and gives an empty rest, so "paste:" starts a paste with no text
// rather than falling through to the sources.
std::optional<QString> afterPrefix(const QString& argument, QLatin1String prefix)
{
    if (!argument.startsWith(prefix))
        return std::nullopt;
    return argument.mid(prefix.size());
}

// Lets a one-line argument carry a list: "one\ntwo", typed with a backslash and an n, becomes two
// lines. Only guide texts ask for tabs as well; in a "paste:" argument a typed "\t" stays as two
// characters.
QString unescapedBreaks(QString text, bool tabs)
{
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    if (tabs)
        text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return text;
}

// The pieces of a text split at its first ":", empty pieces dropped.
QStringList splitAtFirstColon(const QString& text)
{
    // Only the first colon splits, so later ones stay in the text: "APP:a:b" gives "APP" and
    // "a:b". "APP:" gives "APP" alone, which the guide branch takes as a guide without text.
    const qsizetype colon = text.indexOf(u':');
    QStringList pieces =
        colon < 0 ? QStringList{text} : QStringList{text.left(colon), text.mid(colon + 1)};
    pieces.removeAll(QString());
    return pieces;
}

} // namespace

PreviewStart previewStartFromArgument(const QString& argument)
{
    if (const auto rest = afterPrefix(argument, QLatin1String("open:"))) {
        // An unknown application is not an error. No later prefix matches an "open:" argument, so
        // it ends at ShowSources.
        if (const std::optional<App> app = VocabImport::appFromRawValue(*rest))
            return OpenApp{*app};
    }
    if (argument == QLatin1String("text"))
        return OpenTextReplacements{};
    if (const auto rest = afterPrefix(argument, QLatin1String("paste:")))
        return PasteText{unescapedBreaks(*rest, false)};
    if (const auto rest = afterPrefix(argument, QLatin1String("file:")))
        return ImportFile{*rest};
    const bool previewRead = argument.startsWith(QLatin1String("guide-preview:"));
    if (previewRead || argument.startsWith(QLatin1String("guide-read:"))) {
        // The whole argument is split here, prefix included, so the application is the last piece:
        // "guide-read:APP" gives "guide-read" and "APP". With nothing after the colon the last
        // piece is the prefix itself.
        const QStringList pieces = splitAtFirstColon(argument);
        if (const auto app = VocabImport::appFromRawValue(pieces.value(pieces.size() - 1)))
            return GuideRead{*app, previewRead};
        return ShowSources{};
    }
    if (const auto rest = afterPrefix(argument, QLatin1String("guide:"))) {
        const QStringList pieces = splitAtFirstColon(*rest);
        const std::optional<App> app = VocabImport::appFromRawValue(pieces.value(0));
        if (!app)
            return ShowSources{};
        if (pieces.size() < 2)
            return Guide{*app, std::nullopt};
        return Guide{*app, unescapedBreaks(pieces.at(1), true)};
    }
    return ShowSources{};
}

// Runs on a pool thread, so it works from its arguments alone and must not reach into the sheet.
RowState scanRowState(App app, const VocabImport::Env& env, bool allowAccess)
{
    const VocabImport::Read<std::optional<VocabImport::Scan>> scan =
        VocabImport::readApp(app, env, allowAccess);
    if (scan) {
        // A read that succeeds without a scan is shown like a cloudOnly failure: open() then leads
        // to the guided step instead of a preview.
        if (!*scan)
            return stateOf(Kind::cloud);
        return RowState{Kind::ready, **scan, {}};
    }
    const VocabImport::Failure& failure = scan.error();
    switch (failure.kind()) {
    case VocabImport::Failure::Kind::needsAccess:
        return stateOf(Kind::needsAccess);
    case VocabImport::Failure::Kind::notFound:
        return stateOf(Kind::notFound);
    case VocabImport::Failure::Kind::cloudOnly:
        return stateOf(Kind::cloud);
    case VocabImport::Failure::Kind::noAccess:
        return stateOf(Kind::noAccess);
    // The limit only fills in the text here; that the file was too big is decided by the reader,
    // which reports this kind.
    case VocabImport::Failure::Kind::tooBig:
        return RowState{Kind::failed,
                        {},
                        QStringLiteral("settings file is larger than %1 MB").arg(kLimitMegabytes)};
    case VocabImport::Failure::Kind::unreadable:
        return RowState{Kind::failed, {}, failure.text()};
    }
    return RowState{Kind::failed, {}, {}};
}

FileOutcome fileOutcome(const Result<VocabImport::Scan>& read)
{
    if (read) {
        // Snippets alone are enough to go on: no entries but 3 snippets still gives a scan, and
        // the preview then names the 3 as left out.
        if (read->entries.isEmpty() && read->snippets == 0)
            return FileOutcome{FileOutcome::Kind::failed, {}, kNoWordsFound};
        return FileOutcome{FileOutcome::Kind::scan, *read, std::nullopt};
    }
    const VocabImport::Failure failure = VocabImport::Failure::of(read.error());
    switch (failure.kind()) {
    case VocabImport::Failure::Kind::tooBig:
        return FileOutcome{FileOutcome::Kind::tooBig, {}, std::nullopt};
    case VocabImport::Failure::Kind::unreadable:
        return FileOutcome{FileOutcome::Kind::failed, {}, failure.text()};
    // The remaining kinds have no text of their own for a file, so the message appears without a
    // detail.
    default:
        return FileOutcome{FileOutcome::Kind::failed, {}, std::nullopt};
    }
}

Collaborators desktopCollaborators()
{
    return Collaborators{
        .readWindow = [](App app) { return WindowWordReader::read(app); },
        // Its window raised when it runs, else the entry's program started; an opening that
        // fails is not reported.
        .openApp =
            [](App app) {
                if (const std::optional<QString> entry = VocabImport::applicationURL(app))
                    platform::foreignApplications().open(*entry);
            },
    };
}

} // namespace vocab_import

using namespace vocab_import;
using Kind = RowState::Kind;

// Only stores its arguments. No row is built and no read begins until start().
VocabImportSheet::VocabImportSheet(std::function<void(int)> close,
                                   std::optional<PreviewStart> initial, VocabImport::Env env,
                                   Collaborators collaborators)
    : m_close(std::move(close))
    , m_initial(std::move(initial))
    , m_env(std::move(env))
    , m_collaborators(std::move(collaborators))
{
}

// Destroying m_alive expires the weak pointers held by background work, so results that arrive
// later are dropped. Those checks run on the main executor, so the sheet must be destroyed there
// too, or it could vanish between a check and its use.
VocabImportSheet::~VocabImportSheet() = default;

void VocabImportSheet::start()
{
    requireMainExecutor("VocabImportSheet::start");
    if (m_started)
        return;
    // Set before any work, so a second call adds no duplicate rows and starts no second round of
    // scans.
    m_started = true;
    const QList<App> installed = VocabImport::installedApps(m_env);
    for (App app : installed) {
        m_rows.append(SourceRow{VocabImport::rawValue(app), app, VocabImport::name(app),
                                installedBundleId(app, m_env), RowState{}});
    }
    // A Linux desktop keeps no text replacements of its own: on the user's desktop the row is
    // offered only where the source holds some, never as a source with no words.
    VocabImport::Scan replacements = VocabImport::readTextReplacements(m_env);
    // Unlike the application rows, this one is read at once and starts as ready, so no scan ever
    // updates it. It must stay the last row: actOnInitial looks for it there.
    if (!m_env.isReal || !replacements.entries.isEmpty())
        m_rows.append(SourceRow{kTextReplacementsRow, std::nullopt, L("imp.textReplacements"),
                                std::nullopt, RowState{Kind::ready, std::move(replacements), {}}});
    // Starts only after all rows are in place. These first scans run without allowAccess; that
    // flag is set only when open() asks for a rescan.
    for (App app : installed)
        scanInBackground(app, false, false);
    actOnInitial();
    emit changed();
}

// OpenApp has no branch here because its row is still loading; scanInBackground opens it once its
// scan is in. ShowSources needs nothing, as sources is the step a new sheet begins with.
void VocabImportSheet::actOnInitial()
{
    if (!m_initial)
        return;
    if (const auto* paste = std::get_if<PasteText>(&*m_initial)) {
        m_pasteText = paste->text;
        previewPasted();
    } else if (const auto* file = std::get_if<ImportFile>(&*m_initial)) {
        importFile(file->path);
    } else if (const auto* guide = std::get_if<Guide>(&*m_initial)) {
        // Must come before the text is set: startGuide changes the paste owner, and that clears
        // m_pasteText.
        startGuide(guide->app);
        if (guide->text) {
            m_pasteText = *guide->text;
            int snippets = 0;
            const QList<VocabImport::Entry> entries = pastedEntries(true, &snippets);
            const QString name = VocabImport::name(guide->app);
            showPreview(L("imp.from", {name}, Values::isolated), entries, snippets, name,
                        Step::guided);
        }
    } else if (const auto* guideRead = std::get_if<GuideRead>(&*m_initial)) {
        const GuideRead start = *guideRead;
        startGuide(start.app);
        // The preview waits in the callback, since the window words exist only after applyRead has
        // stored them.
        readWindow(start.app, [this, start] { previewWindowWords(start.preview, start.app); });
    } else if (std::holds_alternative<OpenTextReplacements>(*m_initial)) {
        // On the user's desktop the row is missing when there are no replacements; then nothing
        // opens and the sources stay.
        if (!m_rows.isEmpty() && m_rows.last().id == kTextReplacementsRow)
            open(int(m_rows.size()) - 1, UserTap::yes);
    }
}

// allowAccess is handed on to the reader. With reopen the row is opened again when its result
// arrives, which finishes a tap that had to wait for the scan.
void VocabImportSheet::scanInBackground(App app, bool allowAccess, bool reopen)
{
    std::weak_ptr<int> alive = m_alive;
    // The environment is copied into the task, so the pool never reads a member. "this" is only
    // passed along and is not used until the main executor has seen that the sheet still lives.
    pool().post([this, alive, app, allowAccess, reopen, env = m_env] {
        RowState state = scanRowState(app, env, allowAccess);
        mainExecutor().post([this, alive, app, reopen, state = std::move(state)] {
            if (!alive.lock())
                return;
            // The new state goes in before the row is opened; otherwise open() would still find it
            // loading and return.
            setState(state, app);
            const int row = firstRowOf(app);
            if (reopen) {
                // Someone who has moved on to another step meanwhile is not pulled back: the row
                // gets its state and nothing opens.
                if (m_step == Step::sources && row >= 0)
                    open(row, UserTap::no);
            } else if (m_initial && *m_initial == PreviewStart{OpenApp{app}} && row >= 0) {
                open(row, UserTap::yes);
            }
        });
    });
}

// The text replacements row has no application and so never matches. A result of -1 means no row,
// which callers must test before indexing.
int VocabImportSheet::firstRowOf(App app) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).app == app)
            return index;
    }
    return -1;
}

void VocabImportSheet::setState(const RowState& state, App app)
{
    const int index = firstRowOf(app);
    if (index < 0)
        return;
    m_rows[index].state = state;
    emit changed();
}

// A ready row is prepared against the current vocabulary on every call, so the number follows
// terms added since the scan. With 0 candidates and 4 already present it says all are in; with 0
// and 0 it says the source is empty.
QString VocabImportSheet::statusLine(const SourceRow& row) const
{
    switch (row.state.kind) {
    case Kind::failed:
        return L("imp.status.failed");
    case Kind::loading:
        return L("imp.status.reading");
    case Kind::needsAccess:
        return L("imp.status.tap");
    case Kind::noAccess:
        return L("imp.status.noAccess");
    case Kind::cloud:
        return row.app && VocabImport::hasReadablePage(*row.app) ? L("imp.status.readPage")
                                                                 : L("imp.status.online");
    case Kind::notFound:
        return L("imp.status.notFound");
    case Kind::ready:
        break;
    }
    const std::optional<QString> source =
        row.app ? std::optional(VocabImport::name(*row.app)) : std::nullopt;
    const VocabImport::Prepared prepared =
        VocabImport::prepare(row.state.scan.entries, row.state.scan.snippets,
                             VocabImport::vocabularyTarget().lists().terms, source);
    const int count = int(prepared.candidates.size());
    if (count == 0)
        return prepared.already > 0 ? L("imp.status.allIn") : L("imp.status.empty");
    return count == 1 ? L("imp.status.newOne") : L("imp.status.new", {count});
}

// The ready case makes the same prepare call as statusLine, so a row is dimmed exactly when its
// line offers no new words. Keep the two calls alike. Dimmed rows can still be opened and then
// show their message or an empty preview.
bool VocabImportSheet::isDimmed(const SourceRow& row) const
{
    switch (row.state.kind) {
    case Kind::failed:
    case Kind::notFound:
        return true;
    case Kind::ready: {
        const std::optional<QString> source =
            row.app ? std::optional(VocabImport::name(*row.app)) : std::nullopt;
        return VocabImport::prepare(row.state.scan.entries, row.state.scan.snippets,
                                    VocabImport::vocabularyTarget().lists().terms, source)
            .candidates.isEmpty();
    }
    default:
        return false;
    }
}

bool VocabImportSheet::hasApplicationRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const SourceRow& row) { return row.app.has_value(); });
}

// Each state leads somewhere else: ready to the preview, cloud to the guide, failed and notFound
// to a message, and the access states to a new scan. The tap value tells a person's tap from the
// automatic reopening after such a scan.
void VocabImportSheet::open(int rowIndex, UserTap tap)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return;
    // A copy, because setState below changes this same row and signals listeners while the row is
    // still in use.
    const SourceRow row = m_rows.at(rowIndex);
    switch (row.state.kind) {
    case Kind::ready:
        showPreview(L("imp.from", {row.name}, Values::isolated), row.state.scan.entries,
                    row.state.scan.snippets,
                    row.app ? std::optional(VocabImport::name(*row.app)) : std::nullopt,
                    Step::sources);
        return;
    case Kind::failed:
        showMessage(Message{L("imp.failed.title", {row.name}, Values::isolated),
                            L("imp.failed.text"), row.state.failure, true, std::nullopt});
        return;
    case Kind::loading:
        return;
    case Kind::noAccess:
        // This ends the round trip: a tap rescans, the result comes back with UserTap::no, and
        // access that is still denied is now explained. Without the check a refusal would start
        // scan after scan.
        if (tap == UserTap::no) {
            showMessage(Message{L("imp.failed.title", {row.name}, Values::isolated),
                                L("imp.noAccess.text", {row.name}, Values::isolated), std::nullopt,
                                true, std::nullopt});
            return;
        }
        [[fallthrough]];
    case Kind::needsAccess:
        if (row.app) {
            // Loading is set first, so a second tap during the scan meets the loading case and
            // does not start another.
            setState(stateOf(Kind::loading), *row.app);
            scanInBackground(*row.app, true, true);
        }
        return;
    case Kind::cloud:
        if (row.app)
            startGuide(*row.app);
        return;
    case Kind::notFound:
        showMessage(Message{L("imp.notFound.title", {row.name}, Values::isolated),
                            L("imp.notFound.text", {row.name}, Values::isolated), std::nullopt,
                            true, std::nullopt});
        return;
    }
}

void VocabImportSheet::cancel()
{
    // Zero tells the owner that no terms were imported.
    m_close(0);
}

// Replacing the message also drops the reading token of the one before, so a file read still under
// way can no longer take over the page.
void VocabImportSheet::showMessage(Message message)
{
    m_message = std::move(message);
    m_step = Step::message;
    emit changed();
}

// The text, window words and read note belong to one owner, either an application or, with
// nullopt, the plain paste page. Returning to the same owner keeps them; switching clears them so
// that one application's words don't end up under another's name.
void VocabImportSheet::setPasteOwner(std::optional<App> owner)
{
    const QString value = owner ? VocabImport::rawValue(*owner) : QString();
    if (value == m_pasteOwner)
        return;
    m_pasteText.clear();
    m_pasteOwner = value;
    m_windowWords.clear();
    m_readNote.reset();
    emit changed();
}

void VocabImportSheet::setPasteText(const QString& text)
{
    // An unchanged text emits nothing, so a view that writes its text back on changed() does not
    // start a loop.
    if (text == m_pasteText)
        return;
    m_pasteText = text;
    emit changed();
}

void VocabImportSheet::openPaste(Step backTo)
{
    // Text from a guide is cleared here, while text already on the plain paste page stays.
    setPasteOwner(std::nullopt);
    m_backTo = backTo;
    m_step = Step::paste;
    emit changed();
}

bool VocabImportSheet::pasteIsEmpty() const
{
    return isBlank(m_pasteText);
}

// The pointer must not be null; it receives the snippet count of the parsed list, which the
// removal below leaves as it is. Guided texts pass true for windowLabels, plain pastes false.
QList<VocabImport::Entry> VocabImportSheet::pastedEntries(bool windowLabels, int* snippets) const
{
    VocabImport::Scan scan = VocabImport::parseList(m_pasteText);
    *snippets = scan.snippets;
    // Only a lone term can be dropped as a count line. An entry with an original is a replacement
    // pair and stays, whatever its term looks like.
    scan.entries.removeIf([windowLabels](const VocabImport::Entry& entry) {
        return !entry.original && VocabImport::isCountLine(entry.term, windowLabels);
    });
    return scan.entries;
}

void VocabImportSheet::previewPasted()
{
    int snippets = 0;
    const QList<VocabImport::Entry> entries = pastedEntries(false, &snippets);
    showPreview(L("imp.fromPaste"), entries, snippets, std::nullopt, Step::paste);
}

void VocabImportSheet::importFile(const QString& path)
{
    // A fresh token for each read. If file B is chosen while A is still being read, the message
    // carries B's token and A's result is ignored.
    const QUuid reading = QUuid::createUuid();
    showMessage(Message{L("imp.from", {QFileInfo(path).fileName()}, Values::isolated),
                        L("imp.status.reading"), std::nullopt, false, reading});
    std::weak_ptr<int> alive = m_alive;
    pool().post([this, alive, path, reading] {
        FileOutcome outcome = fileOutcome(VocabImport::readFile(path));
        mainExecutor().post([this, alive, path, reading, outcome = std::move(outcome)] {
            if (alive.lock())
                applyFile(outcome, reading, path);
        });
    });
}

void VocabImportSheet::applyFile(const FileOutcome& outcome, const QUuid& reading,
                                 const QString& path)
{
    // Both checks are needed: leaving the message page changes m_step but keeps m_message, so the
    // old token would still match. A message without a token never matches.
    if (m_step != Step::message || !m_message || m_message->reading != reading)
        return;
    switch (outcome.kind) {
    case FileOutcome::Kind::scan:
        showPreview(L("imp.from", {QFileInfo(path).fileName()}, Values::isolated),
                    outcome.scan.entries, outcome.scan.snippets, std::nullopt, Step::sources);
        return;
    case FileOutcome::Kind::failed:
        showMessage(Message{L("imp.fileFailed.title"), L("imp.fileFailed.text"), outcome.detail,
                            true, std::nullopt});
        return;
    case FileOutcome::Kind::tooBig:
        showMessage(Message{L("imp.fileFailed.title"), L("imp.tooBig.text", {kLimitMegabytes}),
                            std::nullopt, true, std::nullopt});
        return;
    }
}

// Every source ends here. backTo is the step goBack() returns to, and source names the
// application, or is empty for pastes, files and text replacements.
void VocabImportSheet::showPreview(const QString& title, const QList<VocabImport::Entry>& entries,
                                   int snippets, const std::optional<QString>& source, Step backTo)
{
    m_prepared = VocabImport::prepare(entries, snippets,
                                      VocabImport::vocabularyTarget().lists().terms, source);
    // Ids belong to the candidates just replaced, so the old selection must go before the
    // suggested ones are ticked.
    m_selected.clear();
    for (const VocabImport::Candidate& candidate : m_prepared.candidates) {
        if (candidate.suggested)
            m_selected.insert(candidate.id);
    }
    m_previewTitle = title;
    m_backTo = backTo;
    m_step = Step::preview;
    ++m_previewCount;
    // Emitted last, so that listeners see the title, candidates, selection and step of the same
    // preview.
    emit changed();
}

// The argument is the state before the tap: true clears the selection, false ticks every
// candidate, including those not suggested.
void VocabImportSheet::toggleAll(bool allSelected)
{
    m_selected.clear();
    if (!allSelected) {
        for (const VocabImport::Candidate& candidate : m_prepared.candidates)
            m_selected.insert(candidate.id);
    }
    emit changed();
}

void VocabImportSheet::toggle(int id)
{
    // remove() returns false when the id was not ticked, and that is the case in which it has to
    // be added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    emit changed();
}

void VocabImportSheet::goBack()
{
    m_step = m_backTo;
    emit changed();
}

bool VocabImportSheet::allSelected() const
{
    // Comparing sizes is enough as long as m_selected holds only ids of current candidates, so
    // toggle() must be given no others. With no candidates this is true, 0 being equal to 0.
    return m_selected.size() == m_prepared.candidates.size();
}

int VocabImportSheet::room() const
{
    return VocabImport::room();
}

int VocabImportSheet::importCount() const
{
    // With room for 3 and 5 ticked, the button offers 3.
    return std::min(room(), int(m_selected.size()));
}

QString VocabImportSheet::previewSubtitle() const
{
    const int count = int(m_prepared.candidates.size());
    if (count == 0)
        return L("imp.nothingNew");
    return L("imp.selected", {int(m_selected.size()), count});
}

QString VocabImportSheet::importButtonTitle() const
{
    const int count = importCount();
    return count == 1 ? L("imp.importOne") : L("imp.importN", {count});
}

QString VocabImportSheet::selectToggleTitle() const
{
    return allSelected() ? L("imp.selectNone") : L("imp.selectAll");
}

std::optional<QString> VocabImportSheet::limitLine() const
{
    const int left = room();
    // Equal numbers still fit: room for 5 with 5 ticked gives no line, room for 3 does.
    if (left >= m_selected.size())
        return std::nullopt;
    return L("imp.full", {VocabImport::kMaxManualTerms, left});
}

// Explains the gap between what the source held and what the preview lists. Counts of zero are
// left out, so 2 already present and 1 too long give a single line with two parts; the notes
// follow as lines of their own.
QStringList VocabImportSheet::leftOutLines() const
{
    QStringList skipped;
    const std::pair<int, const char*> counts[] = {
        {m_prepared.already, "imp.skipped.already"},
        {m_prepared.snippets, "imp.skipped.snippets"},
        {m_prepared.tooLong, "imp.skipped.tooLong"},
        {m_prepared.more, "imp.skipped.more"},
    };
    for (const auto& [count, key] : counts) {
        if (count > 0)
            skipped << L(QString::fromLatin1(key), {count});
    }
    QStringList lines;
    if (!skipped.isEmpty())
        lines << L("imp.skipped", {skipped.join(QStringLiteral(" · "))});
    const QList<VocabImport::Candidate>& candidates = m_prepared.candidates;
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const VocabImport::Candidate& each) { return each.original.has_value(); }))
        lines << L("imp.replaceNote");
    // Candidates that are not suggested start unticked, and this line accounts for them.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const VocabImport::Candidate& each) { return !each.suggested; }))
        lines << L("imp.longNote");
    if (m_prepared.total == 0)
        lines << L("imp.emptySource");
    return lines;
}

void VocabImportSheet::importSelected()
{
    QStringList terms;
    // Goes through the candidates rather than m_selected, because a QSet has no fixed order and
    // the terms should reach merge in the order of the preview.
    for (const VocabImport::Candidate& candidate : m_prepared.candidates) {
        if (m_selected.contains(candidate.id))
            terms << candidate.term;
    }
    // All ticked terms are handed over, without a cut to importCount(); the number reported is the
    // one merge returns.
    const int count = VocabImport::merge(terms);
    Prefs::shared().notifyChanged();
    // Comes last, after the change is announced, so nothing here touches the sheet once its owner
    // has been told to close it.
    m_close(count);
}

void VocabImportSheet::startGuide(App app)
{
    // May already emit changed() while the old step is showing; the emit at the end announces the
    // complete guided state.
    setPasteOwner(app);
    m_guidedApp = app;
    m_guidedInstalled = isInstalledOnDesktop(app, m_env);
    m_step = Step::guided;
    emit changed();
}

void VocabImportSheet::openApp(App app)
{
    // The opener may be left empty, in which case the call does nothing.
    if (m_collaborators.openApp)
        m_collaborators.openApp(app);
}

// The optional callback runs after the result is applied, whether the read succeeded or failed,
// and not at all if the sheet is gone.
void VocabImportSheet::readWindow(App app, std::function<void()> then)
{
    m_readingWindow = true;
    // The note of the previous read goes at once, so it can't be taken for the result of this one.
    m_readNote.reset();
    emit changed();
    std::weak_ptr<int> alive = m_alive;
    spawn(pool(), m_collaborators.readWindow(app),
          [this, alive, app, then = std::move(then)](WindowWordReader::Outcome outcome) {
              // The outcome is passed to the main executor first, because applyRead writes members
              // and emits a signal.
              mainExecutor().post([this, alive, app, then, outcome = std::move(outcome)] {
                  if (alive.lock())
                      applyRead(outcome, app, then);
              });
          });
}

// Words from successive reads add up, so a long list can be collected by scrolling and reading
// again. A failure changes only the note and keeps the words collected so far.
void VocabImportSheet::applyRead(const WindowWordReader::Outcome& outcome, App app,
                                 const std::function<void()>& then)
{
    m_readingWindow = false;
    if (const auto* failure = std::get_if<WindowWordReader::Failure>(&outcome)) {
        switch (*failure) {
        case WindowWordReader::Failure::notRunning:
            m_readNote = L("imp.read.notRunning", {nameOf(app)}, Values::isolated);
            break;
        case WindowWordReader::Failure::notOnPage:
            m_readNote = L("imp.read.notOnPage", {nameOf(app)}, Values::isolated);
            break;
        case WindowWordReader::Failure::noWindow:
        case WindowWordReader::Failure::unreadable:
            m_readNote = L("imp.read.failed");
            break;
        }
    } else {
        const WindowWordReader::Words& words = std::get<WindowWordReader::Words>(outcome);
        // Lets the note count new words only: with 40 held and a read of 30 of which 12 are new,
        // the list grows to 52 and the note says 12.
        const qsizetype before = m_windowWords.size();
        // Canonically equivalent forms are one word; case and accents count.
        QSet<QString> held;
        // Only the lookup set is normalized; the list keeps each word as it was read. An "é"
        // stored as one character or as "e" plus an accent counts once, while "Polish" and
        // "polish" stay two words.
        for (const QString& word : std::as_const(m_windowWords))
            held.insert(word.normalized(QString::NormalizationForm_C));
        for (const QString& word : words.lines) {
            // The limit covers the whole list, not one read: with 7990 held, a read of 30 new
            // words adds 10 and the note says 10.
            if (m_windowWords.size() >= kMaxWindowWords)
                break;
            if (!held.contains(word.normalized(QString::NormalizationForm_C))) {
                held.insert(word.normalized(QString::NormalizationForm_C));
                m_windowWords.append(word);
            }
        }
        const int added = int(m_windowWords.size() - before);
        m_readNote = words.ocr ? L("imp.read.ocr", {added}) : L("imp.read.new", {added});
    }
    emit changed();
    // Runs after the words are stored and announced, since it may move the sheet on to the
    // preview.
    if (then)
        then();
}

bool VocabImportSheet::guidedIsEmpty() const
{
    // Either source is enough: words read from the window can be previewed with no pasted text,
    // and the other way round.
    return isBlank(m_pasteText) && m_windowWords.isEmpty();
}

// Joins both guided sources, window words first and pasted entries after them. Window words are
// plain terms without an original, so the snippet count comes from the pasted text alone.
void VocabImportSheet::previewGuide(App app)
{
    int snippets = 0;
    const QList<VocabImport::Entry> pasted = pastedEntries(true, &snippets);
    QList<VocabImport::Entry> entries;
    for (const QString& word : std::as_const(m_windowWords))
        entries.append(VocabImport::Entry{word, std::nullopt});
    entries.append(pasted);
    const QString name = nameOf(app);
    showPreview(L("imp.from", {name}, Values::isolated), entries, snippets, name, Step::guided);
}

// The end of a GuideRead start. Without preview the sheet stays on the guided step with the words
// it has read; with it, the preview opens even after a failed read, then with no entries.
void VocabImportSheet::previewWindowWords(bool preview, App app)
{
    if (!preview)
        return;
    QList<VocabImport::Entry> entries;
    for (const QString& word : std::as_const(m_windowWords))
        entries.append(VocabImport::Entry{word, std::nullopt});
    const QString name = nameOf(app);
    showPreview(L("imp.from", {name}, Values::isolated), entries, 0, name, Step::guided);
}

// Changes only the step. The guided text and window words stay, so opening the same application's
// guide again finds them.
void VocabImportSheet::backToSources()
{
    m_step = Step::sources;
    emit changed();
}

} // namespace quillon::ui
