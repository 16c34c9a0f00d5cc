/*
 * Applies two fixed edits to a session's text in a draft held in memory and prints how the text
 * looks at each stage. runEditCheck reads the file and editCheckLines builds the report. The unit
 * list and the comparison with the source text must be taken before the edits, because both edits
 * change the same draft.
 */
#include "diagnostics/learning/EditCheck.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "paste/ClipText.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "ui/resultcard/ResultDraft.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace quillon::diagnostics {

namespace {

using Unit = ResultDraft::Unit;

// Speech is tested first, so a spoken unit is named as speech even when it has an image. A spoken
// unit, a screenshot and a plain action give "块数: 3 话 图 操作".
QString unitWord(const Unit& unit)
{
    if (unit.kind == ResultDraft::Kind::speech)
        return QStringLiteral("话");
    return unit.image ? QStringLiteral("图") : QStringLiteral("操作");
}

// The card's two edits: the first unit with a screenshot goes, then the last spoken unit moves
// before the first unit.
void edit(ResultDraft& draft)
{
    const auto& units = draft.units();
    const auto pictured = std::find_if(units.begin(), units.end(),
                                       [](const Unit& unit) { return unit.image.has_value(); });
    if (pictured != units.end())
        draft.deleteUnit(pictured->id);
    // The units are fetched again so that no iterator from before the deletion is used. Searching
    // backwards finds the last spoken unit.
    const auto spoken =
        std::find_if(draft.units().rbegin(), draft.units().rend(),
                     [](const Unit& unit) { return unit.kind == ResultDraft::Kind::speech; });
    // A spoken unit was found, so the list is not empty and front() is valid.
    if (spoken != draft.units().rend())
        draft.moveUnit(spoken->id, draft.units().front().id);
}

} // namespace

QStringList editCheckLines(const QString& sessionText, const QString& folder)
{
    // Nothing is saved, so nothing reaches the pasteboard either.
    ResultDraft draft(sessionText, folder, [](const Clipboard::Contents&) {});
    QStringList words{QStringLiteral("块数:"), QString::number(draft.units().size())};
    for (const Unit& unit : draft.units())
        words.append(unitWord(unit));

    QStringList lines{words.join(u' ')};
    // Trimming both sides keeps blank space at either end from counting as a change.
    const bool unchanged = draft.markdown().trimmed() == sessionText.trimmed();
    lines.append(QStringLiteral("不改时和原文一致: ") +
                 (unchanged ? QStringLiteral("true") : QStringLiteral("false")));
    edit(draft);
    const QString edited = draft.markdown();
    lines.append(QStringLiteral("改过之后：\n") + edited);
    lines.append(QStringLiteral("给聊天软件的文字：\n") +
                 Clipboard::text(Clipboard::lines(edited)));
    return lines;
}

int runEditCheck(const QString& folder)
{
    const Result<QString> text = SessionFiles::readSessionText(folder);
    if (!text) {
        printLine(QStringLiteral("读不到 session.md"));
        return 1;
    }
    for (const QString& line : editCheckLines(*text, folder))
        printLine(line);
    return 0;
}

} // namespace quillon::diagnostics
