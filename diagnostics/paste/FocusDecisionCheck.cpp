/*
 * Checks the focus and paste rules against tables of inputs with their expected answers. A row's
 * input goes to the rule under test, the answer is turned into text, and a FocusCheckCase stores
 * the description, that text and whether it was the expected one. focusDecisionCases runs the
 * groups in a fixed order into one shared list, and runFocusDecisionCheck prints that list and
 * reports whether the whole of it passed. The groups share nothing but the list, so a new one
 * needs its own rows function and a call in focusDecisionCases. Elements are played by a FakeFocus
 * filled from the row, so the classification rows need no live window.
 */
#include "diagnostics/paste/FocusDecisionCheck.h"

#include "accessibility/ChatGPTModeRules.h"
#include "accessibility/FocusElement.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/WebAXSession.h"
#include "core/Clock.h"
#include "core/StandardOutput.h"
#include "paste/BlindPaste.h"
#include "paste/ClipApps.h"
#include "paste/FocusDecision.h"
#include "text/ToneCategory.h"

#include <chrono>
#include <functional>

namespace quillon::diagnostics {

namespace {

using Cases = std::vector<FocusCheckCase>;
using S = InputFocusState;

// The obtained and the expected value both go through here before they are compared, so a change
// of wording cannot make a case fail.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Judges a case by comparing two finished texts. The expected text is not stored, so the line of a
// failed case shows what came out but not what was wanted; that has to be looked up in the table.
void add(Cases& cases, const QString& text, const QString& result, const QString& expected)
{
    cases.push_back({text, result, result == expected});
}

// ---- 1. focus classification ----

struct Facts
{
    // The defaults describe an element that offers nothing, so a row names just the facts that
    // matter to it. The rows use designated initializers, which C++ requires in declaration order:
    // moving a field here breaks the rows that name it together with its neighbours.
    std::optional<QString> role;
    std::optional<QString> subrole;
    bool settable = false;
    bool editableAncestor = false;
    bool selection = false;
    bool replacesText = false;
    bool web = false;
    qint64 children = 0;
    bool isProtected = false;
    bool chromium = false;
    // The one fact that does not go into the FakeFocus: classify hands it to classifyFocus as a
    // separate argument.
    bool terminal = false;
};

// Filled by position in the tables, so the order of the fields is part of the format.
struct ClassCase
{
    QString description;
    Facts facts;
    S state;
    QString reason;
};

// Compares state and reason together, for example "input text" with "input editable". A rule that
// reaches the right state by the wrong branch therefore fails its case too.
void classify(Cases& cases, const std::vector<ClassCase>& rows)
{
    for (const ClassCase& row : rows) {
        // A new fake for each row, so that no fact of the row before leaks into this one. A fact
        // added to Facts must also be copied below, or the rows that set it test the default
        // instead.
        FakeFocus focus;
        focus.roleValue = row.facts.role;
        focus.subroleValue = row.facts.subrole;
        focus.valueSettableValue = row.facts.settable;
        focus.editableAncestorValue = row.facts.editableAncestor;
        focus.selectedRangeValue = row.facts.selection;
        focus.replacesTextValue = row.facts.replacesText;
        focus.inWebAreaValue = row.facts.web;
        focus.childCountValue = row.facts.children;
        focus.protectedValue = row.facts.isProtected;
        focus.chromiumValue = row.facts.chromium;
        const AX::FocusClass got = AX::classifyFocus(focus, row.facts.terminal);
        add(cases, row.description, inputFocusStateName(got.state) + ' ' + got.reason,
            inputFocusStateName(row.state) + ' ' + row.reason);
    }
}

// Shorthand for rows in which the role is the single known fact; the rest keeps the defaults of
// Facts.
Facts role(const char* name)
{
    return Facts{.role = QString::fromLatin1(name)};
}

// The elements that count as a place to type, with the reason for each. The table is built on the
// first call and then handed out by reference.
const std::vector<ClassCase>& classificationFirst()
{
    // The same role can be accepted for different reasons. An AXTextArea that is not settable is
    // "text" when it has an editable ancestor in web content and "terminal" in a terminal; with
    // neither, the second table expects "read_only".
    static const std::vector<ClassCase> rows = {
        {"AXTextArea 可写有选区",
         {.role = "AXTextArea", .settable = true, .selection = true},
         S::input,
         "text"},
        {"AXSearchField 可写", {.role = "AXSearchField", .settable = true}, S::input, "text"},
        {"网页里 AXTextArea 不可写但祖先可编辑",
         {.role = "AXTextArea", .editableAncestor = true, .web = true},
         S::input,
         "text"},
        {"AXTextField 子角色 AXSearchField 可写",
         {.role = "AXTextField", .subrole = "AXSearchField", .settable = true},
         S::input,
         "text"},
        {"系统搜索框：AXTextField 可写有选区能替换",
         {.role = "AXTextField", .settable = true, .selection = true, .replacesText = true},
         S::input,
         "text"},
        {"Chromium 的 AXTextField 可写有选区能替换",
         {.role = "AXTextField",
          .settable = true,
          .selection = true,
          .replacesText = true,
          .chromium = true},
         S::input,
         "text"},
        {"Chromium 网页里 AXTextArea 祖先可编辑能替换",
         {.role = "AXTextArea",
          .editableAncestor = true,
          .replacesText = true,
          .web = true,
          .chromium = true},
         S::input,
         "text"},
        {"网页里 AXStaticText 祖先可编辑",
         {.role = "AXStaticText", .editableAncestor = true, .web = true},
         S::input,
         "editable"},
        {"网页里 AXGroup 祖先可编辑 3 个孩子",
         {.role = "AXGroup", .editableAncestor = true, .web = true, .children = 3},
         S::input,
         "editable"},
        {"终端里 AXTextArea 不可写",
         {.role = "AXTextArea", .terminal = true},
         S::input,
         "terminal"},
        {"AXGroup 可写有选区 不在网页里 2 个孩子",
         {.role = "AXGroup", .settable = true, .selection = true, .children = 2},
         S::input,
         "custom_text"},
    };
    return rows;
}

// Three elements accepted because they can replace text, then those that are no place to type, and
// an empty web area, which stays unknown.
const std::vector<ClassCase>& classificationSecond()
{
    // Several rows mirror one of the first table with a fact changed. A settable AXGroup with a
    // selection is "custom_text" outside web content but "web_page" inside it. An AXLayoutArea
    // with 5 children is "canvas", yet one that can replace text is "replace_text". An AXWebArea
    // with 12 children is "web_page", while one without children is "web_empty" and unknown, not
    // refused.
    static const std::vector<ClassCase> rows = {
        {"AXSplitGroup 能替换 3 个孩子",
         {.role = "AXSplitGroup", .replacesText = true, .children = 3},
         S::input,
         "replace_text"},
        {"AXLayoutArea 能替换",
         {.role = "AXLayoutArea", .replacesText = true},
         S::input,
         "replace_text"},
        {"AXLayoutArea 有选区能替换 3 个孩子",
         {.role = "AXLayoutArea", .selection = true, .replacesText = true, .children = 3},
         S::input,
         "replace_text"},
        {"网页里 AXTextArea 不可写", {.role = "AXTextArea", .web = true}, S::notInput, "read_only"},
        {"AXTextField 不可写", role("AXTextField"), S::notInput, "read_only"},
        {"AXButton", role("AXButton"), S::notInput, "control"},
        {"网页里 AXButton 可写有选区",
         {.role = "AXButton", .settable = true, .selection = true, .web = true},
         S::notInput,
         "control"},
        {"网页里 AXButton 能替换",
         {.role = "AXButton", .replacesText = true, .web = true},
         S::notInput,
         "control"},
        {"AXStaticText", role("AXStaticText"), S::notInput, "control"},
        {"AXOutline 20 个孩子", {.role = "AXOutline", .children = 20}, S::notInput, "control"},
        {"AXOutline 6 个孩子", {.role = "AXOutline", .children = 6}, S::notInput, "control"},
        {"AXBrowser 3 个孩子", {.role = "AXBrowser", .children = 3}, S::notInput, "control"},
        {"AXList 30 个孩子", {.role = "AXList", .children = 30}, S::notInput, "control"},
        {"AXList 20 个孩子", {.role = "AXList", .children = 20}, S::notInput, "control"},
        {"AXCell 可写", {.role = "AXCell", .settable = true}, S::notInput, "control"},
        {"AXMenu 8 个孩子", {.role = "AXMenu", .children = 8}, S::notInput, "control"},
        {"AXMenuItem", role("AXMenuItem"), S::notInput, "control"},
        {"AXDockItem", role("AXDockItem"), S::notInput, "control"},
        {"AXWebArea 12 个孩子", {.role = "AXWebArea", .children = 12}, S::notInput, "web_page"},
        {"网页里 AXGroup 可写有选区 4 个孩子",
         {.role = "AXGroup", .settable = true, .selection = true, .web = true, .children = 4},
         S::notInput,
         "web_page"},
        {"网页里 AXGroup 能替换 2 个孩子",
         {.role = "AXGroup", .replacesText = true, .web = true, .children = 2},
         S::notInput,
         "web_page"},
        {"AXWebArea 没有孩子", role("AXWebArea"), S::unknown, "web_empty"},
        {"AXLayoutArea 5 个孩子", {.role = "AXLayoutArea", .children = 5}, S::notInput, "canvas"},
        {"AXLayoutArea 5 个孩子（再来一次）",
         {.role = "AXLayoutArea", .children = 5},
         S::notInput,
         "canvas"},
        {"AXLayoutItem", role("AXLayoutItem"), S::notInput, "canvas"},
        {"AXDateField", role("AXDateField"), S::notInput, "other"},
        {"AXDateField（再来一次）", role("AXDateField"), S::notInput, "other"},
    };
    return rows;
}

// The password fields, which must be refused, and the elements that tell too little to decide,
// which must stay unknown.
const std::vector<ClassCase>& classificationThird()
{
    // The secure rows carry facts that would otherwise speak for typing: settable, a selection, an
    // editable ancestor, a terminal. They pin down that the password test comes before those. In
    // the opaque rows the ability to replace text does not help a window, an application or a
    // sheet. The Chromium AXGroup with one child is settable, has a selection and replaces text,
    // and is still opaque, unlike the "custom_text" group of the first table.
    static const std::vector<ClassCase> rows = {
        {"密码框：子角色 AXSecureTextField 可写有选区",
         {.role = "AXTextField",
          .subrole = "AXSecureTextField",
          .settable = true,
          .selection = true},
         S::notInput,
         "secure"},
        {"网页里的密码框：不可写但祖先可编辑",
         {.role = "AXTextField",
          .subrole = "AXSecureTextField",
          .editableAncestor = true,
          .web = true},
         S::notInput,
         "secure"},
        {"角色 AXSecureTextField 可写",
         {.role = "AXSecureTextField", .settable = true},
         S::notInput,
         "secure"},
        {"受保护的 AXTextArea 可写",
         {.role = "AXTextArea", .settable = true, .isProtected = true},
         S::notInput,
         "secure"},
        {"终端里的密码框（先看密码）",
         {.role = "AXTextField", .subrole = "AXSecureTextField", .terminal = true},
         S::notInput,
         "secure"},
        {"没有角色", {}, S::unknown, "no_role"},
        {"AXWindow 3 个孩子", {.role = "AXWindow", .children = 3}, S::unknown, "opaque"},
        {"AXWindow 3 个孩子（再来一次）",
         {.role = "AXWindow", .children = 3},
         S::unknown,
         "opaque"},
        {"AXWindow 1 个孩子", {.role = "AXWindow", .children = 1}, S::unknown, "opaque"},
        {"AXWindow 2 个孩子 可写有选区",
         {.role = "AXWindow", .settable = true, .selection = true, .children = 2},
         S::unknown,
         "opaque"},
        {"AXWindow 3 个孩子能替换",
         {.role = "AXWindow", .replacesText = true, .children = 3},
         S::unknown,
         "opaque"},
        {"AXApplication", role("AXApplication"), S::unknown, "opaque"},
        {"AXApplication 能替换",
         {.role = "AXApplication", .replacesText = true},
         S::unknown,
         "opaque"},
        {"AXGroup 没有孩子", role("AXGroup"), S::unknown, "opaque"},
        {"AXGroup 没有孩子（再来一次）", role("AXGroup"), S::unknown, "opaque"},
        {"AXGroup 4 个孩子 不在网页里", {.role = "AXGroup", .children = 4}, S::unknown, "opaque"},
        {"AXScrollArea 1 个孩子", {.role = "AXScrollArea", .children = 1}, S::unknown, "opaque"},
        {"AXScrollArea 1 个孩子（再来一次）",
         {.role = "AXScrollArea", .children = 1},
         S::unknown,
         "opaque"},
        {"AXSheet 4 个孩子", {.role = "AXSheet", .children = 4}, S::unknown, "opaque"},
        {"AXSheet 4 个孩子能替换",
         {.role = "AXSheet", .replacesText = true, .children = 4},
         S::unknown,
         "opaque"},
        {"AXUnknown", role("AXUnknown"), S::unknown, "opaque"},
        {"AXUnknown（再来一次）", role("AXUnknown"), S::unknown, "opaque"},
        {"Chromium 窗口最外层的 AXGroup",
         {.role = "AXGroup",
          .settable = true,
          .selection = true,
          .replacesText = true,
          .children = 1,
          .chromium = true},
         S::unknown,
         "opaque"},
        {"AXPopover 可写有选区",
         {.role = "AXPopover", .settable = true, .selection = true},
         S::unknown,
         "opaque"},
    };
    return rows;
}

// ---- 2. the replace-text fact ----

void replaceTextRows(Cases& cases)
{
    // The attribute names come from InputFocus itself, so the rows follow when its lists change.
    // The positions used below are positions in that list; QStringList::value gives an empty
    // string past the end instead of failing.
    const QString replace = InputFocus::textReplacementAttribute();
    const QStringList read = InputFocus::textReadAttributes();
    // This name and the next are decoys: they belong to cells and lines, and the rows expect that
    // neither of them counts as readable text.
    const QString cell = QStringLiteral("AXCellForColumnAndRowParameterized");
    const QString lineRange = QStringLiteral("AXRangeForLineParameterized");
    struct Row
    {
        QString description;
        QStringList names;
        bool selection;
        bool expected;
    };
    // The rows marked true offer replacement together with a selection or one of the read
    // attributes. Either half alone is not enough: replacement without a selection is false, and
    // so are two read attributes without replacement. The fourth row shows that a read attribute
    // makes up for a missing selection.
    const std::vector<Row> rows = {
        {"聊天软件的输入框", {read.value(0), replace, lineRange}, true, true},
        {"便签的正文", {replace, read.value(1)}, true, true},
        {"带文字标记的输入框", {read.value(2), replace}, true, true},
        {"只有文字标记和替换、没有选区的正文", {read.value(3), replace}, false, true},
        {"只能替换、有选区的文字处理正文", {replace}, true, true},
        {"Chromium、聊天和通信窗口最外层的组（有选区）", {replace}, true, true},
        {"整个应用：只能替换、没有选区", {replace}, false, false},
        {"窗口、提示框或对话框：只能替换、没有选区", {replace}, false, false},
        {"文件列表：能替换、按行列取格", {replace, cell}, false, false},
        {"什么都不提供的元素", {}, false, false},
        {"能读不能替换的静态文字", {read.value(0), read.value(1)}, false, false},
        {"页面排版软件的正文停在滚动区", {lineRange}, false, false},
        {"笔记本的分区列表", {cell}, false, false},
        {"角色不明、只能替换的笔记页", {replace}, false, false},
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("能写的文字：") + row.description,
            flag(InputFocus::supportsTextReplacement(row.names, row.selection)),
            flag(row.expected));
}

// ---- 3. the missing-focus rule ----

void missingFocusRows(Cases& cases)
{
    // The first four values are the input, the last three the expected resolution. The resolution
    // is checked as a whole: state, reason, and whether the interface was looked at.
    struct Row
    {
        QString description;
        S state;
        QString reason;
        std::optional<QString> role;
        bool readable;
        S expectedState;
        const char* expectedReason;
        bool expectedLooked;
    };
    // A missing focus turns into "nothing_focused" when the interface is readable: unknown,
    // "opaque", AXWindow, readable gives notInput. If it is not readable, state and reason stay as
    // they were but the look is still reported. A timeout, an AXSplitGroup and a real text field
    // pass through without a look, although they are marked readable.
    const std::vector<Row> rows = {
        {"设置窗口里什么都没点", S::unknown, "opaque", "AXWindow", true, S::notInput,
         "nothing_focused", true},
        {"聊天窗口只有窗口按钮", S::unknown, "no_focus", std::nullopt, false, S::unknown,
         "no_focus", true},
        {"Electron 窗口的网页树还没建好", S::unknown, "opaque", "AXWindow", false, S::unknown,
         "opaque", true},
        {"没有焦点、界面能读", S::unknown, "no_focus", std::nullopt, true, S::notInput,
         "nothing_focused", true},
        {"AXSplitGroup 看不透", S::unknown, "opaque", "AXSplitGroup", true, S::unknown, "opaque",
         false},
        {"读焦点超时", S::unknown, "timeout", std::nullopt, true, S::unknown, "timeout", false},
        {"普通的输入框", S::input, "text", "AXTextArea", true, S::input, "text", false},
    };
    // Used for the obtained and the expected resolution alike, so the space left at the end when
    // nothing was looked at appears on both sides and does not disturb the comparison.
    const auto printed = [](const InputFocus::NoFocusResolution& r) {
        QString text = inputFocusStateName(r.state) + ' ' + r.reason + ' ';
        if (r.looked)
            text += QStringLiteral("（看了界面）");
        return text;
    };
    for (const Row& row : rows)
        add(cases, row.description,
            printed(InputFocus::resolveNoFocus(row.state, row.reason, row.role, row.readable)),
            printed(
                {row.expectedState, QString::fromLatin1(row.expectedReason), row.expectedLooked}));
}

// ---- 4. the action choice ----

void actionRows(Cases& cases)
{
    using A = FocusDecision::Action;
    struct Row
    {
        S state;
        // The application's category that speaks against pasting blind; nullopt means there is
        // none, and the description then says so in words.
        std::optional<QString> category;
        bool system;
        A expected;
    };
    // The order of precedence shows in pairs of rows. Input with "files" still pastes, because a
    // known text field outweighs the category, while unknown with "files" falls back to the card.
    // The system flag outweighs even a known text field: input with the flag set gives the card.
    const std::vector<Row> rows = {
        {S::input, std::nullopt, false, A::paste},
        {S::input, "files", false, A::paste},
        {S::notInput, std::nullopt, false, A::card},
        {S::unknown, std::nullopt, false, A::blindPaste},
        {S::unknown, "files", false, A::card},
        {S::unknown, "canvas", false, A::card},
        {S::input, "system", true, A::card},
        {S::unknown, "system", true, A::card},
    };
    for (const Row& row : rows)
        add(cases,
            QStringLiteral("动作：") + inputFocusStateName(row.state) + " + " +
                row.category.value_or(QStringLiteral("可以闭眼贴")) +
                (row.system ? QStringLiteral("（系统界面）") : QString()),
            FocusDecision::actionName(
                FocusDecision::chooseAction(row.state, row.category, row.system)),
            FocusDecision::actionName(row.expected));
}

// ---- 5. application categories ----

void categoryRows(Cases& cases)
{
    struct Row
    {
        QString description;
        std::optional<QString> bundleId;
        std::optional<QString> category;
        std::optional<QString> expected;
    };
    // The prefix of the category identifiers that macOS applications declare; the rows add the
    // last part.
    const QString p = QStringLiteral("public.app-category.");
    // Applications for which no category is expected, so nothing speaks against a blind paste.
    // Declaring social networking, developer tools or productivity does not change that, nor does
    // a missing identifier. The vector is not const because the rows below depend on the
    // BlindPaste lists and are appended.
    std::vector<Row> rows = {
        {"聊天软件（社交）", "com.tencent.xinwechat", p + "social-networking", std::nullopt},
        {"开发工具（声明开发类）", "com.microsoft.vscode", p + "developer-tools", std::nullopt},
        {"com.openai. 开头、没有类别", "com.openai.chat", std::nullopt, std::nullopt},
        {"不在表里的效率软件", "com.example.notes", p + "productivity", std::nullopt},
        {"没有标识", std::nullopt, std::nullopt, std::nullopt},
        {"不在表里的开发工具", "com.jetbrains.intellij", std::nullopt, std::nullopt},
    };
    // Appends up to count entries from the front of a list, without a declared category. It writes
    // into rows through the reference, so the place of the call decides where the cases appear in
    // the output.
    const auto fromList = [&rows](const QStringList& list, int count, const QString& expected,
                                  const QString& what) {
        // The second condition lets a list shorter than count simply give fewer rows.
        for (int i = 0; i < count && i < list.size(); ++i)
            rows.push_back({what + ' ' + list.at(i), list.at(i), std::nullopt, expected});
    };
    fromList(BlindPaste::files(), 2, "files", "文件类");
    // The third entry, after the two taken by fromList, this time with a declared category: the
    // list must still decide.
    rows.push_back(
        {"文件类（声明工具类）", BlindPaste::files().value(2), p + "utilities", "files"});
    // These rows pick list entries by position. Reordering the canvas list does not break them,
    // but it changes which applications are tested.
    rows.push_back(
        {"画布类（声明效率类）", BlindPaste::canvas().value(0), p + "productivity", "canvas"});
    rows.push_back(
        {"画布类（声明效率类）", BlindPaste::canvas().value(1), p + "productivity", "canvas"});
    // Read this together with the unlisted application below that declares the same
    // graphics-design category: the listed one gives "canvas", the unlisted one "category", so the
    // list is consulted before the declaration.
    rows.push_back(
        {"画布类（声明设计类）", BlindPaste::canvas().value(9), p + "graphics-design", "canvas"});
    // Looks for an entry that ends in a dot, which stands for a whole family of identifiers, and
    // extends it with a made-up ending. The case passes only if such an entry matches by prefix
    // rather than by equality.
    for (const QString& entry : BlindPaste::canvas()) {
        if (entry.endsWith(u'.')) {
            rows.push_back(
                {"画布类前缀条目 " + entry, entry + "designer2", std::nullopt, "canvas"});
            // One prefix entry is enough to test the rule; a list without one would give no row
            // here.
            break;
        }
    }
    // The upper-case form must be recognised too, so the comparison has to ignore case.
    rows.push_back(
        {"画布类（大小写不同）", BlindPaste::canvas().value(12).toUpper(), std::nullopt, "canvas"});
    rows.push_back({"画布类", BlindPaste::canvas().value(28), std::nullopt, "canvas"});
    // Not in a list, so the declared category decides. Design and photography are refused with the
    // general answer "category", unlike the productivity application in the first rows.
    rows.push_back(
        {"不在表里、声明设计类", "com.example.paint", p + "graphics-design", "category"});
    rows.push_back({"不在表里、声明摄影类", "com.example.camera", p + "photography", "category"});
    fromList(BlindPaste::remote(), 10, "remote", "远程桌面");
    rows.push_back({"系统界面", "com.apple.dock", std::nullopt, "system"});
    // A game is expected to be recognised by the general category and by a subcategory such as
    // racing-games, and both give the same answer, "games".
    for (const char* game : {"games", "racing-games", "word-games"})
        rows.push_back({QStringLiteral("不在表里的游戏 ") + game, "com.example.game",
                        p + QString::fromLatin1(game), "games"});
    // No category is written as 可以 on both sides, so that an expected nullopt and an obtained one
    // compare equal as text.
    for (const Row& row : rows)
        add(cases, QStringLiteral("闭眼粘贴：") + row.description,
            FocusDecision::appCategory(row.bundleId, row.category).value_or(QStringLiteral("可以")),
            row.expected.value_or(QStringLiteral("可以")));
}

// ---- 6. system interfaces ----

void systemRows(Cases& cases)
{
    const QStringList& system = BlindPaste::system();
    std::vector<std::pair<std::optional<QString>, bool>> rows;
    // Takes the first seven entries by position and expects each identifier to match the list it
    // came from.
    for (int i = 0; i < 7; ++i)
        rows.push_back({system.value(i), true});
    // The same entry in capitals, since identifiers are matched without regard to case.
    rows.push_back({system.value(3).toUpper(), true});
    // Ordinary applications under the com.apple prefix must not match: sharing the prefix with a
    // system interface is not enough. A missing identifier matches nothing either.
    rows.push_back({QStringLiteral("com.apple.TextEdit"), false});
    rows.push_back({QStringLiteral("com.apple.calculator"), false});
    rows.push_back({std::nullopt, false});
    for (const auto& [bundleId, expected] : rows)
        add(cases, QStringLiteral("系统界面：") + bundleId.value_or(QStringLiteral("没有标识")),
            flag(bundleIDMatches(bundleId, system)), flag(expected));
}

// ---- 7. notification replies ----

void notificationRows(Cases& cases)
{
    struct Row
    {
        QString description;
        bool inNotification;
        S state;
        QString reason;
        bool secureFront;
        bool expected;
    };
    // The first row is the one accepted combination. The next three change a single fact of it,
    // namely secure input, the place of the field and the reason, and each change alone must turn
    // the answer to false. So "replace_text", although its state is input, is not enough for a
    // reply.
    const std::vector<Row> rows = {
        {"通知里的回复框", true, S::input, "text", false, true},
        {"通知进程自己占着安全输入", true, S::input, "text", true, false},
        {"通知外的输入框（同一进程的面板搜索框）", false, S::input, "text", false, false},
        {"通知里只能替换的文字", true, S::input, "replace_text", false, false},
        {"焦点在通知窗口本身", true, S::unknown, "opaque", false, false},
        {"通知里的密码框", true, S::notInput, "secure", false, false},
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("通知回复：") + row.description,
            flag(FocusDecision::isNotificationReply(row.inNotification, row.state, row.reason,
                                                    row.secureFront)),
            flag(row.expected));
}

// ---- 8. the notification source ----

void sourceRows(Cases& cases)
{
    // texts are what the notification shows, in reading order; names are the applications to look
    // for in them. An expected nullopt is printed as "nil".
    struct Row
    {
        QString description;
        QStringList texts;
        QStringList names;
        std::optional<QString> expected;
    };
    // When several names fit, the longer one wins within a text (QQ音乐 over QQ), and the earlier
    // text wins over the order of the names: Slack is found first although Notes is listed first.
    // A name of one character does not count. Two rows cut the description with firstSegment
    // first; without the cut, the name 信息 inside the message of the third row would pass for the
    // sender's application.
    const std::vector<Row> rows = {
        {"横幅第一行是 App 名",
         {"微信", "张三", "晚上一起吃饭吗"},
         {"微信", "QQ", "Safari浏览器"},
         "微信"},
        {"描述由 WeChat、发件人和消息组成",
         {FocusDecision::firstSegment("WeChat, Alice, see you at 8")},
         {"WeChat", "Notes"},
         "WeChat"},
        {"描述第一段是发件人、后面提到信息",
         {FocusDecision::firstSegment("张三，帮我看一下信息")},
         {"信息", "微信"},
         std::nullopt},
        {"QQ 和 QQ音乐 里长的赢", {"QQ音乐", "正在播放"}, {"QQ", "QQ音乐"}, "QQ音乐"},
        {"先出现的文字里的名字赢", {"Slack", "用 Notes 记一下"}, {"Notes", "Slack"}, "Slack"},
        {"文字里没有在运行的 App", {"某人", "一条消息"}, {"微信"}, std::nullopt},
        {"一个字的名字不算", {"X 说：好"}, {"X"}, std::nullopt},
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("通知来自哪个 App：") + row.description,
            FocusDecision::findAppName(row.texts, row.names).value_or(QStringLiteral("nil")),
            row.expected.value_or(QStringLiteral("nil")));
}

// ---- 9. the chat desktop application ----

void chatDesktopRows(Cases& cases)
{
    // An accepted identifier with ".beta" added still matches. The bare vendor prefix does not,
    // nor does another identifier below it, so a test for the prefix alone would fail two rows.
    const std::vector<std::pair<QString, bool>> rows = {
        {"com.openai.chat", true},
        {"com.openai.codex", true},
        {"com.openai.chatgpt", true},
        {"com.openai.chat.beta", true},
        {QStringLiteral("com.openai.atlas"), false},
        {"com.openai", false},
        {ToneTarget::claudeDesktop(), false},
        {"com.google.Chrome", false},
    };
    for (const auto& [bundleId, expected] : rows)
        add(cases, QStringLiteral("ChatGPT 桌面版：") + bundleId,
            flag(Clipboard::isChatGPTApp(bundleId)), flag(expected));
}

// ---- 10 to 12. the chat application's mode reading ----

void modeRows(Cases& cases)
{
    struct Row
    {
        QString description;
        QString role;
        QString title;
        bool checked;
        std::optional<AX::ChatGPTModeMark> expected;
    };
    using M = AX::ChatGPTModeMark;
    // The role decides how far a title is believed. A pop-up button that names the current mode
    // marks work, but a plain button with the same word in its title says nothing. A check box
    // counts when it is checked: "Chat" gives chat checked and no mark unchecked. "Choose project"
    // is just a hint, a mark of its own.
    const std::vector<Row> rows = {
        {"弹出按钮 Switch mode, current mode: Codex", "AXPopUpButton",
         "Switch mode, current mode: Codex", false, M::work},
        {"弹出按钮 Switch mode, current mode: ChatGPT", "AXPopUpButton",
         "Switch mode, current mode: ChatGPT", false, std::nullopt},
        {"按钮 Codex project", "AXButton", "Codex project", false, std::nullopt},
        {"选中的勾选框 Work", "AXCheckBox", "Work", true, M::work},
        {"选中的勾选框 Chat", "AXCheckBox", "Chat", true, M::chat},
        {"没选中的勾选框 Chat", "AXCheckBox", "Chat", false, std::nullopt},
        {"弹出按钮 Choose project", "AXPopUpButton", "Choose project", false, M::workHint},
    };
    const auto printed = [](std::optional<M> mark) {
        return mark ? AX::modeMarkName(*mark) : QStringLiteral("说明不了");
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("ChatGPT 模式：") + row.description,
            printed(AX::modeMark(row.role, row.title, row.checked)), printed(row.expected));
}

// Has no default branch, so a compiler that warns about unhandled enumerators will point here when
// a step is added. The last enumerator leaves the switch, which gives the function a return on
// every path.
QString walkName(AX::ChatGPTWalk walk)
{
    switch (walk) {
    case AX::ChatGPTWalk::look:
        return QStringLiteral("look");
    case AX::ChatGPTWalk::leaf:
        return QStringLiteral("leaf");
    case AX::ChatGPTWalk::skip:
        return QStringLiteral("skip");
    case AX::ChatGPTWalk::later:
        break;
    }
    return QStringLiteral("later");
}

void walkRows(Cases& cases)
{
    struct Row
    {
        QString description;
        QString role;
        std::optional<QString> subrole;
        qint64 children;
        // The step name, a space and, for lists, the note below. The space stays when there is no
        // note, so "leaf " must keep it.
        QString expected;
    };
    const QString counted = QStringLiteral("（问了几项）");
    // Lists are judged by size: 40 or 25 children are skipped, 2 are looked into. The note is
    // expected for the short list as well, because it tells that the children were counted, not
    // that the list was skipped. The subrole also matters: a plain AXGroup is looked into, an
    // article is skipped, and a navigation landmark is put off until later.
    const std::vector<Row> rows = {
        {"AXStaticText", "AXStaticText", std::nullopt, 0, "leaf "},
        {"AXImage", "AXImage", std::nullopt, 0, "leaf "},
        {"AXList 40 个孩子", "AXList", std::nullopt, 40, "skip " + counted},
        {"AXOutline 25 个孩子", "AXOutline", std::nullopt, 25, "skip " + counted},
        {"AXList 2 个孩子", "AXList", std::nullopt, 2, "look " + counted},
        {"AXGroup 子角色 AXDocumentArticle", "AXGroup", "AXDocumentArticle", 0, "skip "},
        {"AXGroup 子角色 AXLandmarkNavigation", "AXGroup", "AXLandmarkNavigation", 0, "later "},
        {"普通 AXGroup", "AXGroup", std::nullopt, 0, "look "},
        {"AXWebArea", "AXWebArea", std::nullopt, 0, "look "},
        {"AXCheckBox 子角色 AXSwitch", "AXCheckBox", "AXSwitch", 0, "look "},
    };
    for (const Row& row : rows) {
        // Filled in by the call below. It starts as false so that a role that is no list prints no
        // note.
        bool isList = false;
        // A statement of its own, because C++ leaves the order in which arguments are evaluated
        // open: inside the call to add, isList could be read before it was set.
        const AX::ChatGPTWalk step =
            AX::chatGPTWalkStep(row.role, row.subrole, row.children, isList);
        add(cases, QStringLiteral("ChatGPT 模式：") + row.description,
            walkName(step) + ' ' + QString(isList ? counted : QString()), row.expected);
    }
}

// Checks how the walk's findings become an answer: true for work, false for chat, "nil" for
// undecided.
void stopRows(Cases& cases)
{
    struct Row
    {
        QString description;
        bool sawWork;
        bool budget;
        QString hint;
        QString expected;
    };
    // A work control that was seen settles the answer whether or not the budget ran out. The hint
    // counts only after a complete walk: with the budget used up the same hint gives "nil", since
    // a work control might lie in the part not reached.
    const std::vector<Row> rows = {
        {"预算用完、没见到工作控件、提示 Ask ChatGPT", false, true, "Ask ChatGPT", "nil"},
        {"预算用完、见到工作控件", true, true, {}, "true"},
        {"走完了、见到工作控件", true, false, {}, "true"},
        {"走完了什么都没有、提示 Ask ChatGPT", false, false, "Ask ChatGPT", "false"},
        {"走完了什么都没有、没有提示", false, false, {}, "nil"},
    };
    for (const Row& row : rows) {
        const auto [work, reason] = AX::walkStopReason(row.sawWork, row.budget, row.hint);
        // Tests whether there is an answer, not what it is: an optional holding false must print
        // "false", not "nil".
        const QString first = work ? flag(*work) : QStringLiteral("nil");
        // Stored directly instead of through add, because the printed result includes the reason
        // while the verdict rests on the answer alone. A reworded reason changes the line but does
        // not fail the case.
        cases.push_back({QStringLiteral("ChatGPT 模式：") + row.description, first + ' ' + reason,
                         first == row.expected});
    }
}

// ---- 13 and 14. web accessibility ----

void switchOnRows(Cases& cases)
{
    struct Row
    {
        QString description;
        // How the application was handled before: nullopt for not at all, otherwise whether the
        // fallback switch was allowed that time.
        std::optional<bool> handledWithFallback;
        bool allowFallback;
        bool switchedOn;
        bool expected;
    };
    // Switching on again is worthwhile when this request permits more than the last one did. After
    // a handling without fallback, a request that allows it gives true, unless the first switch is
    // already on. Once the fallback has been allowed, neither kind of request asks again.
    const std::vector<Row> rows = {
        {"从没处理过", std::nullopt, false, false, true},
        {"只开过第一个开关、这次还是不许后备", false, false, false, false},
        {"只开过第一个开关、这次许后备、什么都没开（成了粘贴目标）", false, true, false, true},
        {"同上但第一个开关已经开着", false, true, true, false},
        {"许过后备、这次又许", true, true, false, false},
        {"许过后备、这次只要第一个开关", true, false, false, false},
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("网页树：") + row.description,
            flag(WebAXSession::shouldSwitchOn(row.handledWithFallback, row.allowFallback,
                                              row.switchedOn)),
            flag(row.expected));
}

void sameLaunchRows(Cases& cases)
{
    // The present moment is just a convenient base; the rows depend on the differences added to
    // it. It is read once, so both sides of a row start from the same number.
    const double now =
        std::chrono::duration<double>(currentClock().wallTime().time_since_epoch()).count();
    struct Row
    {
        QString description;
        std::optional<double> remembered;
        std::optional<double> current;
        bool expected;
    };
    // A difference of 0.2 seconds still counts as the same launch, 30 seconds as a restart. Two
    // unknown times are taken as equal, which leaves the decision to the identifier, but one known
    // time against an unknown one is not a match.
    const std::vector<Row> rows = {
        {"启动时间差 0.2 秒：同一个", now, now + 0.2, true},
        {"差 30 秒：重启过了，进程号一样也不算", now, now + 30, false},
        {"两边都不知道启动时间：只看标识", std::nullopt, std::nullopt, true},
        {"只知道一边", now, std::nullopt, false},
    };
    for (const Row& row : rows)
        add(cases, QStringLiteral("闪退后关回去：") + row.description,
            flag(AX::sameMoment(row.remembered, row.current)), flag(row.expected));
}

} // namespace

// Gives the mark, the description and the obtained result, for example "✓ AXButton → notInput
// control" if that is how the state is spelled.
QString FocusCheckCase::line() const
{
    return (passed ? QStringLiteral("✓") : QStringLiteral("✗")) + ' ' + text + " → " + result;
}

// Computes the cases anew on each call. The order of the calls is the order of the printed lines;
// since the groups only append, moving one does not change a verdict.
std::vector<FocusCheckCase> focusDecisionCases()
{
    Cases cases;
    classify(cases, classificationFirst());
    classify(cases, classificationSecond());
    replaceTextRows(cases);
    classify(cases, classificationThird());
    missingFocusRows(cases);
    actionRows(cases);
    categoryRows(cases);
    systemRows(cases);
    notificationRows(cases);
    sourceRows(cases);
    chatDesktopRows(cases);
    modeRows(cases);
    walkRows(cases);
    stopRows(cases);
    switchOnRows(cases);
    sameLaunchRows(cases);
    return cases;
}

bool runFocusDecisionCheck()
{
    bool allPassed = true;
    // The returned list is kept alive by the loop itself until the last case is done.
    for (const FocusCheckCase& each : focusDecisionCases()) {
        // Printed before the verdict is folded in, and the loop does not stop at a failure, so one
        // run shows every failed case.
        printLine(each.line());
        allPassed = allPassed && each.passed;
    }
    return allPassed;
}

} // namespace quillon::diagnostics
