/*
 * Checks action lines, the quoted lines naming what was pointed at, the time, app and screenshot
 * path, from writing through parsing to what people see. Each group of cases builds text, passes
 * it through the code under test and compares what comes back, with failures counted in one shared
 * integer. Language tables and earlier forms use text built here, while the result card, pasted
 * texts and tip share one session rendered into a temporary folder. That folder and its screenshot
 * must exist before rendering. The tip cases depend on their order, because showing the tip once
 * sets a flag that silences it.
 */
#include "diagnostics/pointing/ActionLineCheck.h"

#include "core/Files.h"
#include "core/Format.h"
#include "core/Json.h"
#include "core/Text.h"
#include "diagnostics/support/CaseLines.h"
#include "paste/ClipLines.h"
#include "paste/ClipNotes.h"
#include "paste/ClipText.h"
#include "pill/ActionLineTip.h"
#include "pill/PillView.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "session/SessionWriter.h"
#include "ui/resultcard/ResultDraft.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

namespace quillon::diagnostics {

namespace {

using pill::AgentPaste;
using pill::kActionLineTipTag;
using pill::PillController;
using pill::PillPhase;

// Holds a comma and brackets, which also separate the parts of an action line, so a parser that
// cuts at the first one it meets fails the case.
const QString kPointedLabel = QStringLiteral("button「Foo, Bar (beta)」");
// The outer bracket stays open here; languageTableEntries appends the optional screen, the
// screenshot part and the closing bracket.
const QString kTimeAndApp = QStringLiteral(" (00:07-00:09, Foo (Beta), ");
const QString kScreenName = QStringLiteral("DELL U2720Q (2)");
const QString kFallbackScreen = QStringLiteral("screen %@");
const QString kShotPath = QStringLiteral("/Users/Demo (Work)/.quillon/x7w4/1.jpg");
// The session writer names only screenshots that are on disk, so the rendered session lives in
// a private temporary folder whose path has the same blank and brackets.
const QString kSessionInTemporary = QStringLiteral("Demo (Work)/.quillon/x7w4");
const QString kShotFile = QStringLiteral("1.jpg");
const QString kRecordedElement = QStringLiteral("文本「Invalid email」");
const QString kSpeechOnly = QStringLiteral("就一句话");
// The longest word for "screenshot" a language may use.
constexpr int kLongestShotWord = 30;
// These marks delimit the parts of an action line or occur in its path, so a screenshot word
// holding one could not be told apart from them.
const QString kShotWordBreakers = QStringLiteral(",()（）`/");

const QStringList kUndeliveredVerdicts{"missed", "missed_blind", "unreadable", "focus_moved",
                                       "app_switched"};

QString backticked(const QString& path)
{
    return u'`' + path + u'`';
}

// Gives nullopt both for no groups and for an empty first group, so callers can report "nil"
// instead of reading past the end.
std::optional<Clipboard::Line> firstLine(const QString& text)
{
    const std::vector<Clipboard::Group> groups = Clipboard::lines(text);
    if (groups.empty() || groups.front().empty())
        return std::nullopt;
    return groups.front().front();
}

QString orNil(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("nil"));
}

QString referenceText(const ShotReference& reference)
{
    return QStringLiteral("(%1, %2)")
        .arg(reference.shot ? QString::number(*reference.shot) : QStringLiteral("nil"),
             orNil(reference.time));
}

// Accepts a table only as a whole: an unreadable file, one beyond the limit of 8 << 20 = 8,388,608
// bytes, bad JSON or a root that is not an object gives nullopt.
std::optional<StringTable> readLanguageTable(const QString& path)
{
    constexpr qint64 kTableLimitBytes = 8 << 20;
    const Result<QByteArray> bytes = readRegularFile(path, kTableLimitBytes);
    if (!bytes)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    StringTable table;
    for (const JsonMember& member : parsed->toObject().members()) {
        // One value that is not a string rejects the entire table, so callers never work with a
        // partly loaded one.
        if (!member.value.isString())
            return std::nullopt;
        table.insert(member.key, member.value.toString());
    }
    return table;
}

bool shotWordingHolds(const QString& shot)
{
    // Splitting gives two pieces exactly when the placeholder occurs once; none gives one piece
    // and two give three.
    if (shot.split(QStringLiteral("%@")).size() != 2)
        return false;
    // The path has to come last, after either an ASCII colon and a blank or a full-width colon
    // with no blank.
    if (!shot.endsWith(QStringLiteral(": %@")) && !shot.endsWith(QStringLiteral("：%@")))
        return false;
    // Blanks count here: only the search for the word in a line trims them.
    const QString word = QString(shot).remove(QStringLiteral("%@"));
    const bool plain = std::none_of(word.begin(), word.end(),
                                    [](QChar c) { return kShotWordBreakers.contains(c); });
    // For "screenshot: %@" the counted word is "screenshot: ", 12 graphemes with its colon and
    // blank, well inside the limit of 30.
    return plain && text::graphemeCount(word) <= kLongestShotWord;
}

// The failure entries of one language table; none when its lines all read back.
QStringList languageTableEntries(const QString& name, const QString& path)
{
    const std::optional<StringTable> table = readLanguageTable(path);
    const QStringList needed{"act.shot", "act.point", "act.pointPlain"};
    // The test for a missing table comes first, so the lambda never dereferences an empty
    // optional. act.screen is not in the needed list because it has a fallback below.
    if (!table || std::any_of(needed.begin(), needed.end(),
                              [&](const QString& key) { return !table->contains(key); }))
        return {name};
    const QString shot = table->value(QStringLiteral("act.shot"));
    if (!shotWordingHolds(shot))
        return {name + QStringLiteral(" act.shot")};

    // Only the outer blanks go, so the colon stays: "screenshot: %@" leaves "screenshot:" as the
    // text that must be gone from the parsed line.
    const QString shotWord = QString(shot).remove(QStringLiteral("%@")).trimmed();
    const QString screen =
        format(table->value(QStringLiteral("act.screen"), kFallbackScreen), {kScreenName});
    const QString shotPart = format(shot, {backticked(kShotPath)});
    const QStringList pointings{format(table->value(QStringLiteral("act.point")), {kPointedLabel}),
                                table->value(QStringLiteral("act.pointPlain"))};
    QStringList entries;
    for (const QString& pointing : pointings) {
        // Two pointing phrases, each with and without a screen name, make four lines per table. In
        // English wording the longest is "> Pointing at button「Foo, Bar (beta)」 (00:07-00:09, Foo
        // (Beta), screen DELL U2720Q (2), screenshot: `/Users/Demo (Work)/.quillon/x7w4/1.jpg`)".
        for (const QString& screenPart : {QString(), QString(screen + QStringLiteral(", "))}) {
            const QString built =
                QStringLiteral("> ") + pointing + kTimeAndApp + screenPart + shotPart + u')';
            const std::optional<Clipboard::Line> line = firstLine(built);
            const ShotReference reference = parseShotReference(built);
            // The path must come back whole despite its blank and brackets, and the shot number
            // must be 1, as in 1.jpg. The screenshot word and backticks must be gone from the
            // text, but a screen name that was written must survive.
            const bool ok = line && line->image == kShotPath && line->isAction &&
                            !line->text.contains(shotWord) && !line->text.contains(u'`') &&
                            reference.shot == 1 &&
                            (screenPart.isEmpty() || line->text.contains(screen));
            if (!ok)
                entries.append(name + QStringLiteral(": ") +
                               (line ? line->text : QStringLiteral("nil")) + u' ' +
                               referenceText(reference));
        }
    }
    return entries;
}

void checkLanguageTables(const QString& folder, int& failures)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QStringList entries;
    for (const QString& name : names)
        entries.append(languageTableEntries(name, QDir(folder).filePath(name)));
    // The count is compared as well as the entries, so a missing or surplus table fails the case
    // even when the ones present all read back.
    printCase(
        names.size() == kShippedLanguageTables && entries.isEmpty(),
        QStringLiteral("%1 种语言写出来的操作行（带不带屏幕名）：解析得出截图路径（路径里有括号、"
                       "空格），“截图”两个字去干净、屏幕名留着，“帮助改进”认得出 ")
                .arg(kShippedLanguageTables) +
            quotedList(entries),
        failures);
}

// The three fields belong together: rendered is made from exactly these paths, and checkResultCard
// compares the image it finds with shot.
struct Session
{
    QString folder;
    QString shot;
    QString rendered;
};

// The pointing line of the interface language for the recorded event.
QString expectedLine(const QString& shot)
{
    // The times and the app are fixed text, so they must agree with the event in renderedSession:
    // 7.0 and 9.0 seconds become 00:07-00:09.
    return QStringLiteral("> ") + L(QStringLiteral("act.point"), {kRecordedElement}) +
           QStringLiteral(" (00:07-00:09, Safari, ") +
           L(QStringLiteral("act.shot"), {backticked(shot)}) + u')';
}

QString renderedSession(const QString& folder, const QString& shot)
{
    InputEvent event;
    event.kind = InputEvent::Kind::point;
    event.t = 7.0;
    event.x = 0.5;
    event.y = 0.5;
    event.endT = 9.0;
    event.app = QStringLiteral("Safari");
    event.element = kRecordedElement;
    QHash<int, KeyFrame> keyFrames;
    // Key 0 and eventIndex 0 both refer to the single event passed to render, which ties the
    // screenshot to that pointing.
    keyFrames.insert(0, KeyFrame{.eventIndex = 0, .file = QUrl::fromLocalFile(shot)});
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("test");
    transcript.segments.push_back(
        {.start = 7.0, .end = 9.0, .text = QStringLiteral("这个报错不对。")});
    return SessionWriter::render(folder, {event}, {0}, keyFrames, transcript, std::nullopt);
}

// The interface language's word for screenshot.
QString shotWord()
{
    // Filling the placeholder with nothing leaves the word and its colon, for example
    // "screenshot:", so the colon is part of what later searches look for.
    return L(QStringLiteral("act.shot"), {QString()}).trimmed();
}

// Compares with literal sentences, since expectedLine takes its wording from the same tables as
// the writer and would follow any change in them. Interface languages other than these two add no
// case.
void checkMainLanguages(int& failures)
{
    const QString expected = expectedLine(kShotPath);
    const QString language = currentUILanguage();
    if (language == QLatin1String("zh-Hans"))
        printCase(expected ==
                      QStringLiteral("> 指着 文本「Invalid email」 (00:07-00:09, Safari, 截图：") +
                          backticked(kShotPath) + u')',
                  QStringLiteral("中文：指着 …（…, 截图：`路径`）"), failures);
    if (language == QLatin1String("en"))
        printCase(
            expected ==
                QStringLiteral(
                    "> Pointing at 文本「Invalid email」 (00:07-00:09, Safari, screenshot: ") +
                    backticked(kShotPath) + u')',
            QStringLiteral("英文：Pointing at …, screenshot: `path`（元素名照系统给的写）"),
            failures);
}

// Lines in older wordings must still parse: with no colon after the screenshot word, with no such
// word, with a single time, or with a bare path.
void checkEarlierForms(int& failures)
{
    struct EarlierForm
    {
        QString before;
        bool backticks;
    };
    const EarlierForm forms[] = {
        {QStringLiteral("> 指着 文本「Invalid email」 (00:07, Safari, 截图 "), true},
        {QStringLiteral("> Pointing at text「Invalid email」 (00:07, Safari, screenshot "), true},
        {QStringLiteral("> 指向 文本「Invalid email」 (00:07, Safari, "), true},
        {QStringLiteral("> 指向 文本「Invalid email」 (00:07, Safari, "), false},
        {QStringLiteral("> Point at text「Invalid email」 (00:07-00:09, Safari, "), true},
    };
    for (const EarlierForm& form : forms) {
        // The fourth form has no backticks, so its path runs through the bracket in "Demo (Work)"
        // and ends only at the last one.
        const QString built =
            form.before + (form.backticks ? backticked(kShotPath) : kShotPath) + u')';
        const std::optional<Clipboard::Line> line = firstLine(built);
        // Time, screenshot word and path must all be stripped, so "(00:07, Safari, …)" shrinks to
        // "(Safari)" while the path and shot number 1 are still recovered.
        const bool ok = line && line->image == kShotPath &&
                        line->text.endsWith(QStringLiteral("(Safari)")) &&
                        parseShotReference(built).shot == 1;
        printCase(ok, QStringLiteral("旧写法：") + (line ? line->text : QStringLiteral("nil")),
                  failures);
    }
}

void checkResultCard(const Session& session, int& failures)
{
    const ResultDraft draft(session.rendered, session.folder, [](const Clipboard::Contents&) {});
    const auto& units = draft.units();
    const auto action = std::find_if(units.begin(), units.end(), [](const ResultDraft::Unit& unit) {
        return unit.kind == ResultDraft::Kind::action;
    });
    const QString caption = action == units.end() ? QString() : action->caption;
    // Without an action unit the caption is empty, and that test comes first, so the end iterator
    // is never dereferenced for its image. The slash test catches any path left in the caption.
    const bool ok = !caption.isEmpty() && !caption.contains(shotWord()) &&
                    !caption.contains(u'/') && action->image == session.shot;
    printCase(ok, QStringLiteral("结果卡片上的说明：“") + caption + QStringLiteral("”"), failures);
}

void checkPastedTexts(const QString& rendered, int& failures)
{
    // Both texts come from the same parsed groups, so a screenshot word left over from parsing can
    // show up in either.
    const std::vector<Clipboard::Group> groups = Clipboard::lines(rendered);
    const QString forPeople = Clipboard::text(groups);
    const QString numbered = Clipboard::numberedImageText(groups, Clipboard::kAIMarker);
    const QString word = shotWord();
    printCase(!forPeople.contains(word) && !numbered.contains(word) && !numbered.contains(u'`'),
              QStringLiteral("给人看的版本：") + forPeople + QStringLiteral(" / 标图号的：") +
                  numbered,
              failures);
}

// The cases that expect no tip come before the first real one, because once the shown flag is set
// they would pass for the wrong reason.
void checkTip(PillController& pill, const QString& rendered, int& failures)
{
    // The shown flag lands in this in-memory store, which starts without it and is read back
    // below. The scope object must live until the last call, or the second-time case would consult
    // other settings.
    auto settings = std::make_shared<platform::MemoryDefaults>();
    const platform::ScopedSettings tipDefaults(settings);
    pill.reset();
    // Held as a reference, so each case below reads the pill's state after the latest call.
    const pill::PillModel& model = pill.model();

    // An action line counts even without a screenshot, as in "> 点击 (00:04, Safari)", but an
    // ordinary quote that merely starts with ">" does not.
    printCase(Clipboard::firstActionLine(rendered) &&
                  Clipboard::firstActionLine(QStringLiteral("> 点击 (00:04, Safari)")) &&
                  !Clipboard::firstActionLine(QStringLiteral("就一句话\n\n> 这是引用，不是操作")),
              QStringLiteral("认得出哪些文字带操作行"), failures);

    pill::showActionLineTip(pill, rendered, AgentPaste::no);
    printCase(!pill.hasNotice(kActionLineTipTag),
              QStringLiteral("贴的不是给 Agent 的版本（飞书、微信……没有操作行）：不提示"),
              failures);

    pill::showActionLineTip(pill, kSpeechOnly, AgentPaste::yes);
    printCase(!pill.hasNotice(kActionLineTipTag),
              QStringLiteral("给 Agent 的、但只有说的话：不提示"), failures);

    pill::showActionLineTip(pill, rendered, AgentPaste::yes);
    // The text is read only in the notice phase; otherwise it stays empty and the case fails on
    // the phase itself.
    const bool notice = model.phase.kind == PillPhase::Kind::notice;
    const QString noticeText = notice ? model.phase.text : QString();
    printCase(notice && noticeText == L(QStringLiteral("tip.actionLine")) &&
                  model.noticeAction == L(QStringLiteral("tip.gotIt")) &&
                  settings->boolValue(pill::kActionLineTipShownKey),
              QStringLiteral("第一次往 Agent 里粘出操作行：胶囊上“") + noticeText +
                  QStringLiteral("”+“") + model.noticeAction + QStringLiteral("”，记下说过了"),
              failures);

    printCase(model.noticeWrap && pill::measuredNoticeWidth(model) <= 540,
              QStringLiteral("这条提示可以折成两行（不截断），胶囊不超过 340 + 按钮宽"), failures);

    const QStringList& delivered = Clipboard::deliveredVerdicts();
    const QStringList sure{"text", "changed", "read", "terminal", "sent"};
    // Tests that the sure verdicts are included and the doubtful ones excluded, not that the lists
    // are equal, so a verdict in neither list passes unnoticed here.
    printCase(std::all_of(sure.begin(), sure.end(),
                          [&](const QString& verdict) { return delivered.contains(verdict); }) &&
                  std::none_of(kUndeliveredVerdicts.begin(), kUndeliveredVerdicts.end(),
                               [&](const QString& verdict) { return delivered.contains(verdict); }),
              QStringLiteral(
                  "只在确定贴进去了（核对出来、终端里、按了回车）才说；没贴进去、说不准的不说"),
              failures);

    // Needs the notice from the call above still showing. Its action must bring the pill back to
    // idle rather than on to another message.
    pill.model().onNoticeAction();
    printCase(model.phase.kind == PillPhase::Kind::idle,
              QStringLiteral("点“了解”：收起，什么都不说"), failures);

    // The pill is idle again, so a notice found now could only come from this call; the flag
    // stored by the first tip must hold it back.
    pill::showActionLineTip(pill, rendered, AgentPaste::yes);
    printCase(!pill.hasNotice(kActionLineTipTag), QStringLiteral("第二次：不再提示"), failures);
    pill.reset();
}

} // namespace

// Returns what finishCases makes of the failure count. The caller keeps ownership of the pill,
// which checkTip resets before and after its cases.
int runActionLineCheck(PillController& pill, const QString& languageFolder)
{
    int failures = 0;
    checkLanguageTables(languageFolder, failures);

    // Deletes the folder with the screenshot when it goes out of scope, so it has to outlive every
    // check that uses the session.
    const QTemporaryDir root(privateTempRoot() + QStringLiteral("/action-line-check-XXXXXX"));
    Session session;
    session.folder = QDir(root.path()).filePath(kSessionInTemporary);
    session.shot = QDir(session.folder).filePath(kShotFile);
    QDir().mkpath(session.folder);
    // Must follow mkpath and precede rendering. An empty file is enough, because the writer needs
    // the screenshot to exist and nothing here decodes it.
    writeAtomically(session.shot, QByteArray());
    session.rendered = renderedSession(session.folder, session.shot);
    // The blank line after the expected text matters: the action line must open the session and
    // stand as its own paragraph, apart from the speech.
    printCase(session.rendered.startsWith(expectedLine(session.shot) + QStringLiteral("\n\n")),
              QStringLiteral("写出来：") + session.rendered.section(u'\n', 0, 0), failures);
    checkMainLanguages(failures);
    checkEarlierForms(failures);
    checkResultCard(session, failures);
    checkPastedTexts(session.rendered, failures);
    checkTip(pill, session.rendered, failures);
    return finishCases(failures);
}

int runActionLineCheck()
{
    const QStringList folders = i18nFolders();
    // Takes the first folder that exists, so the order given by i18nFolders decides; with none, an
    // empty name is passed on.
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [](const QString& folder) { return QDir(folder).exists(); });
    auto pill = PillController::make();
    return runActionLineCheck(*pill, found == folders.end() ? QString() : *found);
}

} // namespace quillon::diagnostics
