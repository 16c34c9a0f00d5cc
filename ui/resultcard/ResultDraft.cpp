#include "ui/resultcard/ResultDraft.h"

#include "core/Files.h"
#include "paste/ClipLines.h"
#include "paste/PasteController.h"
#include "services/ForgedLines.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QFileInfo>

#include <algorithm>

namespace quillon {

namespace {

const QString kBlockBreak = QStringLiteral("\n\n");
const QString kActionPrefix = QStringLiteral("> ");
const QString kListPrefix = QStringLiteral("- ");
const QString kVideoSuffix = QStringLiteral(".mp4");
constexpr QChar kBacktick = u'`';

bool isFooterBlock(const QString& block)
{
    return block.contains(guideLink()) || block.contains(localGuidePath());
}

bool isActionLine(const QString& line)
{
    return line.startsWith(kActionPrefix) || line.startsWith(kListPrefix);
}

// Speech as the user said it and the paste has it: the file's guards against forged lines are
// the file's own, put back when the draft is written.
ResultDraft::Unit speechUnit(const QStringList& lines)
{
    return {.id = QUuid::createUuid(),
            .kind = ResultDraft::Kind::speech,
            .text = ForgedLines::unescaped(lines.join(u'\n'))};
}

ResultDraft::Unit actionUnit(const QString& line)
{
    ResultDraft::Unit unit{.id = QUuid::createUuid(),
                           .kind = ResultDraft::Kind::action,
                           .text = line,
                           .caption = ForgedLines::unescaped(line)};
    const std::vector<Clipboard::Group> groups = Clipboard::lines(line);
    if (!groups.empty() && !groups.front().empty()) {
        unit.image = groups.front().front().image;
        unit.caption = groups.front().front().text;
    }
    return unit;
}

bool hasImage(const std::vector<ResultDraft::Unit>& units)
{
    return std::any_of(units.begin(), units.end(),
                       [](const ResultDraft::Unit& unit) { return unit.image.has_value(); });
}

// Keeps "session.md" as it was before the first saved change in "session.orig.md", made once and
// never rewritten. Gives whether "session.md" may be replaced: not while its earlier text exists
// and could not be kept, since the save would then lose the original.
bool keepOriginal(const QString& folder)
{
    const QString original = folder + u'/' + SessionFiles::kSessionBeforeFirstEdit;
    if (QFileInfo::exists(original))
        return true;
    const Result<QByteArray> session = SessionFiles::readSessionFile(folder, SessionFiles::kSession);
    if (session.failedWith(ErrorKind::NotFound))
        return true;
    return session && writeAtomically(original, *session);
}

} // namespace

// One pasteboard refresh: it starts once the refresh before it has delivered, builds the payload
// off the main thread and delivers it on the main thread. Main thread state only.
struct ResultDraft::PasteboardRefresh
{
    bool delivered = false;
    // The next refresh's start, waiting for this one.
    Work next;

    void finish()
    {
        delivered = true;
        if (next)
            std::exchange(next, {})();
    }
};

ResultDraft::PasteboardSink ResultDraft::sharedPasteController()
{
    return [](const Clipboard::Contents& contents) { PasteController::shared()->set(contents); };
}

ResultDraft::ResultDraft(const QString& markdown, QString sessionFolder, PasteboardSink pasteboard)
    : m_folder(std::move(sessionFolder))
    , m_pasteboard(std::move(pasteboard))
{
    parse(markdown);
    m_original = m_units;
}

ResultDraft::~ResultDraft() = default;

std::vector<ResultDraft::EditedPair> ResultDraft::editedPairs() const
{
    std::vector<EditedPair> pairs;
    for (const Unit& first : m_original) {
        if (first.kind != Kind::speech)
            continue;
        const auto now = std::find_if(m_units.begin(), m_units.end(),
                                      [&](const Unit& unit) { return unit.id == first.id; });
        if (now != m_units.end() && now->text != first.text)
            pairs.push_back({first.text, now->text});
    }
    return pairs;
}

void ResultDraft::parse(const QString& markdown)
{
    for (const QString& rawBlock : markdown.split(kBlockBreak)) {
        const QString block = rawBlock.trimmed();
        if (block.isEmpty())
            continue;
        if (isFooterBlock(block)) {
            m_footer.append(block);
            continue;
        }
        QStringList plain;
        for (const QString& line : block.split(u'\n')) {
            if (!isActionLine(line)) {
                plain.append(line);
                continue;
            }
            if (!plain.isEmpty())
                m_units.push_back(speechUnit(std::exchange(plain, {})));
            m_units.push_back(actionUnit(line));
        }
        if (!plain.isEmpty())
            m_units.push_back(speechUnit(plain));
    }
}

void ResultDraft::setUnits(std::vector<Unit> units)
{
    if (units == m_units)
        return;
    m_units = std::move(units);
    emit unitsChanged();
    scheduleSave();
}

void ResultDraft::markTouched()
{
    if (m_touched)
        return;
    m_touched = true;
    emit touchedChanged();
}

QString ResultDraft::markdown() const
{
    QStringList footer = m_footer;
    if (!hasImage(m_units)) {
        const QString link = guideLink();
        const auto first = std::find_if(footer.begin(), footer.end(),
                                        [&](const QString& block) { return block.contains(link); });
        if (first != footer.end() && !first->contains(kVideoSuffix))
            *first = footerText(kBacktick + sessionVideo(m_folder) + kBacktick);
    }
    QStringList pieces;
    for (const Unit& unit : m_units) {
        const QString piece =
            unit.kind == Kind::action
                ? unit.text
                : ForgedLines::escaped(unit.text.trimmed(), ForgedLines::LineBreaks::keep);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    pieces.append(footer);
    return pieces.join(kBlockBreak) + u'\n';
}

void ResultDraft::deleteUnit(const QUuid& id)
{
    markTouched();
    std::vector<Unit> kept = m_units;
    std::erase_if(kept, [&](const Unit& unit) { return unit.id == id; });
    setUnits(std::move(kept));
}

void ResultDraft::moveUnit(const QUuid& a, const QUuid& b)
{
    if (a == b)
        return;
    const auto byId = [this](const QUuid& id) {
        return std::find_if(m_units.begin(), m_units.end(),
                            [&](const Unit& unit) { return unit.id == id; }) -
               m_units.begin();
    };
    const auto from = byId(a);
    const auto to = byId(b);
    const auto count = static_cast<std::ptrdiff_t>(m_units.size());
    if (from == count || to == count)
        return;
    markTouched();
    std::vector<Unit> moved = m_units;
    if (from < to)
        std::rotate(moved.begin() + from, moved.begin() + from + 1, moved.begin() + to + 1);
    else
        std::rotate(moved.begin() + to, moved.begin() + from, moved.begin() + from + 1);
    setUnits(std::move(moved));
}

void ResultDraft::scheduleSave()
{
    markTouched();
    // The timer is the draft's own: a save due after the draft is gone never runs.
    m_saveWork = Timer::once(mainExecutor(), kSaveDelay, [this] { save(); });
}

void ResultDraft::flushSave()
{
    if (!m_saveWork.isActive())
        return;
    save();
}

void ResultDraft::save()
{
    m_saveWork.cancel();
    const QString text = markdown();
    // File errors are swallowed: the card has nowhere to show them, the draft keeps its units and
    // the pasteboard still gets the edited result.
    const bool written = keepOriginal(m_folder) &&
                         writeAtomically(m_folder + u'/' + SessionFiles::kSession, text.toUtf8());
    refreshPasteboard(text);
    if (written)
        emit saved();
}

void ResultDraft::refreshPasteboard(const QString& text)
{
    auto refresh = std::make_shared<PasteboardRefresh>();
    // Holds the text, the folder and the sink but not the draft: a refresh ends even after the
    // draft is gone.
    Work start = [refresh, text, folder = m_folder, sink = m_pasteboard] {
        pool().post([refresh, text, folder, sink] {
            Clipboard::Contents contents = Clipboard::contents(text, folder);
            mainExecutor().post([refresh, contents = std::move(contents), sink] {
                sink(contents);
                refresh->finish();
            });
        });
    };
    const std::shared_ptr<PasteboardRefresh> previous = std::exchange(m_copyTask, refresh);
    if (previous && !previous->delivered)
        previous->next = std::move(start);
    else
        start();
}

} // namespace quillon
