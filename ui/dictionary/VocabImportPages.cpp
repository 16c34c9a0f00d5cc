/*
 * Builds the pages of the import sheet, one class per step, all inside the same frame of header,
 * body and footer. makePage() picks the class; the page keeps a reference to the VocabImportSheet,
 * sends clicks and typing into it and reads the outcome back in refresh(). The sheet holds the
 * import's state and the pages hold only widgets, so a page can be dropped and rebuilt at any
 * step. Each constructor creates its widgets first and calls refresh() last, because refresh()
 * uses the widgets it finds in the members. The sheet must outlive its pages.
 */
#include "ui/dictionary/VocabImportPages.h"

#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/components/AppIcon.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/components/TextFields.h"
#include "ui/dictionary/VocabImportRows.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/PaletteText.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace quillon::ui::vocab_import {

namespace {

constexpr int kPagePadding = 20;
constexpr int kFooterPadding = 16;
constexpr double kTitleSize = 17;
constexpr double kSubtitleSize = 12;
constexpr double kCardRadius = 12;
constexpr int kTileSide = 30;
constexpr double kTileRadius = 8;
constexpr double kTileIconSize = 16;
constexpr double kNoteSize = 12;
// The footer's main button (preview, import) and the window reader's button while disabled.
constexpr double kPrimaryDisabledOpacity = 0.4;
constexpr double kReadDisabledOpacity = 0.5;
// Between the guided steps and their paste box, beyond the steps' spacing.
constexpr int kEditorTopPadding = 4;
// Three lines of sample terms show that the editor takes one term per line.
const QString kPlaceholder = QStringLiteral("Kubernetes\nPostgreSQL\nFigma");

// The leading tile of a row without an application icon.
class IconTile : public QWidget
{
public:
    explicit IconTile(Icon icon, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(kTileSide, kTileSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        painter.fillPath(shape, palette::kFill.in(*this));
        // The icon is centred by an equal inset on all sides: (30 - 16) / 2 = 7, so it covers 7 to
        // 23 of the 30 pixel tile.
        const double inset = (kTileSide - kTileIconSize) / 2;
        drawIcon(painter, m_icon, QRectF(inset, inset, kTileIconSize, kTileIconSize),
                 palette::kInk.in(*this), {}, appearanceOf(*this));
    }

private:
    Icon m_icon;
};

// A filled circle with the step's number, and the step's text beside it.
class NumberBadge : public QWidget
{
public:
    static constexpr int kSide = 20;
    NumberBadge(int number, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
    {
        setFixedSize(kSide, kSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Both colours are looked up for this widget at paint time. The circle takes the ink
        // colour and the number the canvas colour, so the number stands out in whichever
        // appearance is in use.
        painter.setBrush(palette::kInk.in(*this));
        painter.drawEllipse(rect());
        // The pen was switched off to draw the circle without an outline; without a new one here
        // the number would not be drawn.
        painter.setPen(palette::kCanvas.in(*this));
        painter.setFont(systemFont(11.5, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// Wrapped secondary text in the size the pages share. Several callers pass an empty string and
// fill it in from refresh(), where they also decide whether the label is visible.
PaletteText* note(const QString& text, QWidget* parent, double size = kNoteSize)
{
    return new PaletteText(text,
                           TextStyle{.size = size,
                                     .colour = palette::kInkSecondary,
                                     .lines = TextStyle::Lines::wrapped},
                           parent);
}

void setOpacity(QWidget& widget, double opacity)
{
    // An effect already on the widget is reused, so calling this again only changes the value. The
    // widget owns the effect it is given, so nobody has to delete it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// Empties a layout completely, nested layouts included, so that refresh() can fill it again.
// takeAt() hands over the item but not its widget, so both need deleting: on the message page the
// two labels are hidden and deleted later, while the closing stretch has no widget and only its
// item goes.
void clear(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of sight at once: it may be the widget whose click is being handled.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout())
            clear(*inner);
        // For a nested layout the item is the layout object itself, so this deletes it, after the
        // recursion has emptied it.
        delete item;
    }
}

// An empty card with a column inside. Callers add their rows through layout() without testing it,
// so the layout has to be installed here. The margin of 1 keeps the rows off the card's outermost
// pixel on each side.
QWidget* card(QWidget* parent)
{
    auto* box = new Card(kCardRadius, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    return box;
}

// The frame every page shares: header, divider, body, divider, footer.
class FramedPage : public Page
{
public:
    explicit FramedPage(QWidget* parent)
        : Page(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* header = new QWidget(this);
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        headerColumn->setSpacing(6);
        m_title = new PaletteText({},
                                  TextStyle{.size = kTitleSize,
                                            .weight = QFont::DemiBold,
                                            .lines = TextStyle::Lines::wrapped,
                                            .maxLines = kMostLines},
                                  header);
        // The title and subtitle start empty; setHeader() fills them, from the constructor on
        // pages whose header is fixed and from refresh() on those where it follows the sheet.
        m_subtitle = note({}, header);
        headerColumn->addWidget(m_title);
        headerColumn->addWidget(m_subtitle);
        column->addWidget(header);
        column->addWidget(hairline(this));
        m_body = new QVBoxLayout;
        m_body->setContentsMargins(0, 0, 0, 0);
        m_body->setSpacing(0);
        // The body alone has a stretch factor, so it takes the height left over and the footer
        // stays at the bottom of the sheet however little a page shows.
        column->addLayout(m_body, 1);
        column->addWidget(hairline(this));
        m_footer = new QHBoxLayout;
        m_footer->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding,
                                     kFooterPadding);
        column->addLayout(m_footer);
    }

protected:
    // No subtitle and an empty one are different cases: std::nullopt hides the label, and a hidden
    // widget takes neither height nor spacing in the column, while an empty string leaves it
    // visible. The message page relies on the first.
    void setHeader(const QString& title, const std::optional<QString>& subtitle)
    {
        m_title->setText(title);
        m_title->setAccessibleName(title);
        m_subtitle->setText(subtitle.value_or(QString()));
        m_subtitle->setVisible(subtitle.has_value());
    }
    QVBoxLayout& body() { return *m_body; }
    QHBoxLayout& footer() { return *m_footer; }

    // Where back leads is up to the page: the preview calls goBack(), the paste, message and
    // guided pages call backToSources().
    SoftButton* backButton(std::function<void()> back)
    {
        auto* button = new SoftButton(L("imp.back"), SoftButton::Role::normal, this);
        connect(button, &QAbstractButton::clicked, this, std::move(back));
        return button;
    }
    // The default action: Return presses it while it is enabled. A text editor with the focus
    // keeps Return for its new lines.
    InkButton* primaryButton(const QString& title, std::function<void()> action, bool returnPresses)
    {
        auto* button = new InkButton(title, InkButton::Size::small, this);
        button->setDisabledOpacity(kPrimaryDisabledOpacity);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        if (returnPresses) {
            // Return and the keypad's Enter are separate keys to Qt, so each needs its own
            // shortcut. The page is their parent and they end with it.
            for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
                auto* shortcut = new QShortcut(QKeySequence(key), this);
                connect(shortcut, &QShortcut::activated, button, [button] {
                    // The shortcuts live as long as the page, whatever state the button is in, so
                    // it is checked at each press. On the message page the button can be hidden
                    // when pasting is not offered, and Return must then do nothing.
                    if (button->isEnabled() && button->isVisible())
                        button->click();
                });
            }
        }
        return button;
    }

private:
    PaletteText* m_title;
    PaletteText* m_subtitle;
    QVBoxLayout* m_body;
    QHBoxLayout* m_footer;
};

// Chooses what stands at the front of a source row. A row with an icon id gets that application's
// icon in the size of the tile, so texts line up in mixed lists; without one the tile shows a
// glyph that depends on whether the row belongs to an app. The view has no parent yet, as it is
// made for the ChoiceRow it is passed to.
QWidget* leadingView(const SourceRow& row)
{
    if (row.iconId)
        return new AppIcon(row.iconId, kTileSide);
    return new IconTile(row.app ? Icon::dictionary : Icon::shortcuts);
}

// The first step: the sources found, above the fixed entries for a file and for pasted text. Only
// the found rows depend on the sheet's state, so refresh() leaves the two entries alone.
class SourcesPage : public FramedPage
{
public:
    SourcesPage(VocabImportSheet& sheet, std::function<void()> chooseFile, QWidget* parent)
        : FramedPage(parent)
        , m_sheet(sheet)
    {
        setHeader(L("imp.title"), L("imp.sub"));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        column->setSpacing(10);
        column->addWidget(new GroupLabel(L("imp.found"), content));
        m_rows = card(content);
        column->addWidget(m_rows);
        m_noApps = note(L("imp.noApps"), content);
        m_noApps->setContentsMargins(4, 0, 4, 0);
        column->addWidget(m_noApps);
        auto* other = new GroupLabel(L("imp.other"), content);
        other->setContentsMargins(0, 14, 0, 0);
        column->addWidget(other);
        QWidget* entries = card(content);
        auto* file = new ChoiceRow(L("imp.file"), L("imp.fileDetail"), false, RowEnd::separator,
                                   new IconTile(Icon::folder), entries);
        // The page only reports the click; the callback from makePage() does the choosing, so
        // nothing here depends on a file dialog.
        connect(file, &QAbstractButton::clicked, this, std::move(chooseFile));
        auto* paste = new ChoiceRow(L("imp.paste"), L("imp.pasteDetail"), false, RowEnd::last,
                                    new IconTile(Icon::copy), entries);
        // Each page that opens the paste step passes its own step: sources here, message on the
        // message page.
        connect(paste, &QAbstractButton::clicked, this,
                [this] { m_sheet.openPaste(Step::sources); });
        entries->layout()->addWidget(file);
        entries->layout()->addWidget(paste);
        column->addWidget(entries);
        column->addStretch(1);
        body().addWidget(makeScroller(content, this));

        footer().addStretch(1);
        auto* cancel = new SoftButton(L("main.cancel"), SoftButton::Role::normal, this);
        connect(cancel, &QAbstractButton::clicked, this, [this] { m_sheet.cancel(); });
        footer().addWidget(cancel);
        refresh();
    }

    // Rebuilds the found rows from scratch instead of matching old ones to new, since their
    // number, names, status lines and dimming may all have changed. This can run during the click
    // on one of these rows, which is why clear() defers the deletion.
    void refresh() override
    {
        QLayout& list = *m_rows->layout();
        clear(list);
        const QList<SourceRow>& rows = m_sheet.rows();
        for (int index = 0; index < rows.size(); ++index) {
            const SourceRow& row = rows.at(index);
            // The last row takes another end than the rest: of three rows, 0 and 1 get a separator
            // and 2 gets RowEnd::last. With no rows the loop is skipped and the card stays empty.
            auto* choice =
                new ChoiceRow(row.name, m_sheet.statusLine(row), m_sheet.isDimmed(row),
                              index + 1 == rows.size() ? RowEnd::last : RowEnd::separator,
                              leadingView(row), m_rows);
            // The handler keeps the position and not a reference to the row, because the sheet's
            // list may be replaced. The position holds as long as the sheet announces each change
            // of its rows, since that rebuilds these handlers too.
            connect(choice, &QAbstractButton::clicked, this,
                    [this, index] { m_sheet.open(index, UserTap::yes); });
            list.addWidget(choice);
        }
        // The note depends on application rows alone, not on the list being empty, so it can stand
        // below a card that still lists other sources.
        m_noApps->setVisible(!m_sheet.hasApplicationRows());
    }

private:
    VocabImportSheet& m_sheet;
    QWidget* m_rows;
    PaletteText* m_noApps;
};

// The editor shared by the paste and guided pages, both working on the sheet's one paste text. It
// is filled before the signal is connected, so loading the text is not reported back as an edit.
// The connection ends with the page given as parent.
InkTextEditor* pasteEditor(VocabImportSheet& sheet, QWidget* parent)
{
    auto* editor = new InkTextEditor(kPlaceholder, 13, kCardRadius, parent);
    editor->setText(sheet.pasteText());
    QObject::connect(editor, &InkTextEditor::textChanged, parent,
                     [&sheet](const QString& text) { sheet.setPasteText(text); });
    return editor;
}

// The paste step: one editor, and a preview button that stays disabled while the sheet regards the
// paste text as empty.
class PastePage : public FramedPage
{
public:
    PastePage(VocabImportSheet& sheet, QWidget* parent)
        : FramedPage(parent)
        , m_sheet(sheet)
    {
        setHeader(L("imp.paste"), L("imp.pasteDetail"));
        auto* box = new QVBoxLayout;
        box->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        m_editor = pasteEditor(sheet, this);
        box->addWidget(m_editor);
        body().addLayout(box);
        footer().addWidget(backButton([this] { m_sheet.backToSources(); }));
        footer().addStretch(1);
        // The button asks for the Return shortcut, but while the editor has the focus, as it does
        // at first, Return starts a new line there.
        m_preview = primaryButton(
            L("imp.preview"), [this] { m_sheet.previewPasted(); }, true);
        footer().addWidget(m_preview);
        m_editor->editor()->setFocus();
        refresh();
    }

    // Typing reaches the sheet through pasteEditor(), and only the button's state comes back. The
    // editor's text is left alone, so the caret does not move while the user types.
    void refresh() override { m_preview->setEnabled(!m_sheet.pasteIsEmpty()); }

private:
    VocabImportSheet& m_sheet;
    InkTextEditor* m_editor;
    InkButton* m_preview;
};

// The preview step in one of two forms, chosen once in the constructor: a list with switches and
// an import button, or a plain message when there is no candidate. In the second form the toggle,
// the import button and the limit line stay null, which is why refresh() tests each of them. Other
// candidates need a new page, because refresh() does not build rows.
class PreviewPage : public FramedPage
{
public:
    PreviewPage(VocabImportSheet& sheet, QWidget* parent)
        : FramedPage(parent)
        , m_sheet(sheet)
    {
        const VocabImport::Prepared& prepared = sheet.prepared();
        if (prepared.candidates.isEmpty())
            buildNothingNew();
        else
            buildList();
        footer().addWidget(backButton([this] { m_sheet.goBack(); }));
        footer().addStretch(1);
        if (!prepared.candidates.isEmpty()) {
            // The title is left empty because it follows the selection; refresh() sets it at the
            // end of the constructor.
            m_import = primaryButton(
                {}, [this] { m_sheet.importSelected(); }, true);
            footer().addWidget(m_import);
        }
        refresh();
    }

    // Carries the selection into the existing widgets without rebuilding the list, so the scroll
    // position survives each click and rows still to come are not disturbed.
    void refresh() override
    {
        setHeader(m_sheet.previewTitle(), m_sheet.previewSubtitle());
        // Each row carries its candidate's id as a property, since the selection is kept by id.
        // The list may hold only the first batches at this time; rows added later read the
        // selection when they are made.
        for (CandidateRow* row : std::as_const(m_candidates))
            row->setOn(m_sheet.selected().contains(row->property("candidate").toInt()));
        if (m_selectToggle)
            m_selectToggle->setText(m_sheet.selectToggleTitle());
        if (m_import) {
            m_import->setText(m_sheet.importButtonTitle());
            // The title's length changes with the selection, so the layout is told to ask for the
            // button's size again.
            m_import->updateGeometry();
            m_import->setEnabled(m_sheet.importCount() > 0);
        }
        if (m_limit) {
            const std::optional<QString> limit = m_sheet.limitLine();
            // The dot and the text share one widget, so hiding it removes both and no lone dot is
            // left.
            m_limit->setVisible(limit.has_value());
            m_limitText->setText(limit.value_or(QString()));
        }
    }

private:
    // Builds the form with candidates from top to bottom: the select toggle, the scrolling card
    // that takes the free height, then the left-out lines and the limit line. The texts of the
    // toggle and the limit are left to refresh().
    void buildList()
    {
        auto* toggleRow = new QHBoxLayout;
        toggleRow->setContentsMargins(24, 12, 24, 8);
        m_selectToggle = new QPushButton(this);
        m_selectToggle->setFlat(true);
        m_selectToggle->setFont(systemFont(12.5, QFont::Medium));
        m_selectToggle->setCursor(Qt::ArrowCursor);
        connect(m_selectToggle, &QAbstractButton::clicked, this,
                [this] { m_sheet.toggleAll(m_sheet.allSelected()); });
        toggleRow->addWidget(m_selectToggle);
        toggleRow->addStretch(1);
        body().addLayout(toggleRow);

        auto* list = new QWidget;
        m_list = new QVBoxLayout(list);
        m_list->setContentsMargins(0, 0, 0, 0);
        m_list->setSpacing(0);
        // The stretch goes in first and stays last, as addRows() inserts each row just before it.
        // It takes the spare height, so a short list stays packed at the top of the card.
        m_list->addStretch(1);
        // The rows a sheet shows at once come now, the rest on the next turns of the event loop,
        // so a long list opens quickly; an image of the sheet gets them all at once.
        addRows(vocabImportRendering() ? m_sheet.prepared().candidates.size() : kFirstRows);
        QWidget* box = card(this);
        box->layout()->addWidget(makeScroller(list, box));
        auto* boxRow = new QVBoxLayout;
        boxRow->setContentsMargins(20, 0, 20, 12);
        boxRow->addWidget(box);
        body().addLayout(boxRow, 1);

        auto* notes = new QVBoxLayout;
        notes->setContentsMargins(24, 0, 24, 12);
        notes->setSpacing(6);
        addLeftOutLines(*notes, Qt::AlignLeft);
        m_limit = new QWidget(this);
        auto* limitRow = new QHBoxLayout(m_limit);
        limitRow->setContentsMargins(0, 0, 0, 0);
        limitRow->setSpacing(7);
        auto* dot = new QLabel(m_limit);
        dot->setFixedSize(6, 6);
        // A radius of 3 on a 6 by 6 label makes the square a full circle.
        dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 3px;").arg(palette::brand().name()));
        limitRow->addWidget(dot, 0, Qt::AlignVCenter);
        m_limitText = note({}, m_limit);
        limitRow->addWidget(m_limitText, 1);
        notes->addWidget(m_limit);
        body().addLayout(notes);
    }

    // Adds the next `count` rows and books another batch while candidates remain. It continues at
    // m_candidates.size(), so that list must grow nowhere else. With 250 candidates the first call
    // makes rows 0 to 39, the next ones go up to 139 and 239, and the fourth adds the last ten and
    // books nothing.
    void addRows(qsizetype count)
    {
        const QList<VocabImport::Candidate>& candidates = m_sheet.prepared().candidates;
        const qsizetype end = std::min(candidates.size(), m_candidates.size() + count);
        QWidget* list = m_list->parentWidget();
        for (qsizetype index = m_candidates.size(); index < end; ++index) {
            const VocabImport::Candidate& candidate = candidates.at(index);
            // The switch takes the selection as it is now, not as it was when the page opened, so
            // a row from a late batch agrees with a select-all clicked in the meantime.
            // RowEnd::last goes to the last candidate of all, not to the last of a batch.
            auto* row = new CandidateRow(
                candidate.term, candidate.original, m_sheet.selected().contains(candidate.id),
                index + 1 == candidates.size() ? RowEnd::last : RowEnd::separator, list);
            row->setProperty("candidate", candidate.id);
            // The id is copied for the click handler, which runs long after the reference to the
            // candidate has gone out of scope.
            const int id = candidate.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { m_sheet.toggle(id); });
            // Before the closing stretch.
            m_list->insertWidget(m_list->count() - 1, row);
            m_candidates << row;
        }
        // The page is the timer's context, so a batch still waiting when the page is deleted never
        // runs. A delay of 0 lets the event loop handle painting and input between batches.
        if (end < candidates.size())
            QTimer::singleShot(0, this, [this] { addRows(kLaterRows); });
    }

    // The form without candidates. Equal stretches above and below centre the block vertically,
    // and the left-out lines are shown here too, so the user still sees them when nothing remains
    // to import.
    void buildNothingNew()
    {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(30, 0, 30, 0);
        column->setSpacing(10);
        column->addStretch(1);
        auto* mark = new BrandMark(22, this);
        setOpacity(*mark, 0.7);
        column->addWidget(mark, 0, Qt::AlignHCenter);
        column->addWidget(new PaletteText(L("imp.nothingNew"),
                                          TextStyle{.size = 14, .weight = QFont::Medium}, this),
                          0, Qt::AlignHCenter);
        addLeftOutLines(*column, Qt::AlignHCenter);
        column->addStretch(1);
        body().addLayout(column, 1);
    }

    // The lines stand closer to each other than to what surrounds them.
    void addLeftOutLines(QVBoxLayout& layout, Qt::Alignment alignment)
    {
        const QStringList lines = m_sheet.leftOutLines();
        if (lines.isEmpty())
            return;
        auto* stack = new QVBoxLayout;
        stack->setContentsMargins(0, 0, 0, 0);
        // The lines need a layout of their own for this: 4 between them, against 6 in the notes
        // under the list and 10 in the message for nothing new.
        stack->setSpacing(kLeftOutSpacing);
        for (const QString& line : lines) {
            auto* label = new QLabel(line, this);
            label->setWordWrap(true);
            label->setFont(systemFont(kNoteSize));
            label->setAlignment(alignment);
            keepRole(*label, QPalette::WindowText, palette::kInkSecondary);
            stack->addWidget(label);
        }
        layout.addLayout(stack);
    }

    // Enough rows to fill the list's box, then batches of these.
    static constexpr qsizetype kFirstRows = 40;
    // Later batches can be larger than the first because they come after the page is already on
    // screen.
    static constexpr qsizetype kLaterRows = 100;
    static constexpr int kLeftOutSpacing = 4;

    VocabImportSheet& m_sheet;
    QVBoxLayout* m_list = nullptr;
    QList<CandidateRow*> m_candidates;
    QPushButton* m_selectToggle = nullptr;
    InkButton* m_import = nullptr;
    QWidget* m_limit = nullptr;
    PaletteText* m_limitText = nullptr;
};

// The message step: a title, a text, an optional technical detail and, if the message offers it, a
// button that leads to pasting. The content is made anew on each refresh, so the page can show
// another message without being replaced.
class MessagePage : public FramedPage
{
public:
    MessagePage(VocabImportSheet& sheet, QWidget* parent)
        : FramedPage(parent)
        , m_sheet(sheet)
    {
        m_content = new QVBoxLayout;
        m_content->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        m_content->setSpacing(12);
        body().addLayout(m_content, 1);
        footer().addWidget(backButton([this] { m_sheet.backToSources(); }));
        footer().addStretch(1);
        m_paste = primaryButton(
            L("imp.paste"), [this] { m_sheet.openPaste(Step::message); }, true);
        footer().addWidget(m_paste);
        refresh();
    }

    void refresh() override
    {
        // Without a message the page falls back to a default one instead of reading an empty
        // optional. makePage() depends on this too, as it may return this page for a step that set
        // no message.
        const Message shown = m_sheet.message().value_or(Message{});
        setHeader(shown.title, std::nullopt);
        // The old labels have to go first, or each refresh would add another copy of the text
        // below the last.
        clear(*m_content);
        m_content->addWidget(new PaletteText(
            shown.text,
            TextStyle{.size = 13.5, .lineSpacing = 2, .lines = TextStyle::Lines::wrapped}, this));
        if (shown.detail) {
            auto* detail = new QLabel(*shown.detail, this);
            detail->setWordWrap(true);
            // The detail can be selected with the mouse, unlike a label's default, so the user can
            // copy it out of the sheet.
            detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(11);
            detail->setFont(mono);
            keepRole(*detail, QPalette::WindowText, palette::kInkTertiary);
            detail->setObjectName(QStringLiteral("detail"));
            m_content->addWidget(detail);
        }
        m_content->addStretch(1);
        // Hiding the button also silences its Return shortcuts, which check its visibility.
        m_paste->setVisible(shown.offerPaste);
    }

private:
    VocabImportSheet& m_sheet;
    QVBoxLayout* m_content;
    InkButton* m_paste;
};

// The guided step for one app, in two forms. If the app has a readable page, step 2 is a button
// that reads its window, with a running total and a note below; otherwise steps 2 and 3 tell the
// user to copy and paste by hand. Both end in the same paste editor, and m_read being null marks
// the second form.
class GuidedPage : public FramedPage
{
public:
    // The app is taken from the sheet once, with a fixed fallback when none is set, and every
    // button of the page acts on this copy.
    GuidedPage(VocabImportSheet& sheet, QWidget* parent)
        : FramedPage(parent)
        , m_sheet(sheet)
        , m_app(sheet.guidedApp().value_or(App::willowVoice))
    {
        const QString name = VocabImport::name(m_app);
        setHeader(L("imp.from", {name}, Values::isolated),
                  L("imp.guide.sub", {name}, Values::isolated));
        const bool installed = sheet.guidedInstalled();
        auto* column = new QVBoxLayout;
        column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        column->setSpacing(12);
        // Stays null when the app is not installed; step 1 then has no button and uses the wording
        // for opening the app elsewhere.
        QWidget* open = nullptr;
        if (installed) {
            auto* button = new SoftButton(L("imp.guide.openButton", {name}, Values::isolated),
                                          SoftButton::Role::normal, this);
            connect(button, &QAbstractButton::clicked, this, [this] { m_sheet.openApp(m_app); });
            open = button;
        }
        column->addLayout(step(1,
                               installed ? L("imp.guide.open", {name}, Values::isolated)
                                         : L("imp.guide.openElsewhere", {name}, Values::isolated),
                               open));
        if (VocabImport::hasReadablePage(m_app)) {
            m_read = new InkButton(L("imp.read.button"), InkButton::Size::small, this);
            m_read->setDisabledOpacity(kReadDisabledOpacity);
            m_read->setAccessibleName(L("imp.read.button"));
            connect(m_read, &QAbstractButton::clicked, this, [this] { m_sheet.readWindow(m_app); });
            column->addLayout(step(2, L("imp.read.step", {name}, Values::isolated), m_read));
            column->addLayout(step(3, L("imp.read.tabs"), nullptr));
            auto* summary = new QVBoxLayout;
            // The summary lines up with the step texts above it: the badge's 20 plus the row's
            // spacing of 10 give the 30 on the leading side. A change to NumberBadge::kSide or to
            // the spacing in step() needs the same change here.
            setDirectedMargins(*summary, *this, {.leading = 30});
            summary->setSpacing(3);
            // The total and the note are created empty and exist only in this form; refresh()
            // shows each of them once it has something to say.
            m_total = new PaletteText({}, TextStyle{.size = 12.5, .weight = QFont::DemiBold}, this);
            m_note = note({}, this);
            summary->addWidget(m_total);
            summary->addWidget(m_note);
            column->addLayout(summary);
            auto* manual = note(L("imp.read.manual"), this);
            manual->setContentsMargins(0, 2, 0, 0);
            column->addWidget(manual);
        } else {
            column->addLayout(step(2, L("imp.guide.copy"), nullptr));
            column->addLayout(step(3, L("imp.guide.paste"), nullptr));
        }
        // The space above the box is the layout's: margins of the editor itself would move its
        // text below its placeholder.
        auto* box = new QVBoxLayout;
        box->setContentsMargins(0, kEditorTopPadding, 0, 0);
        m_editor = pasteEditor(sheet, this);
        box->addWidget(m_editor);
        column->addLayout(box, 1);
        body().addLayout(column, 1);

        footer().addWidget(backButton([this] { m_sheet.backToSources(); }));
        footer().addStretch(1);
        m_preview = primaryButton(
            L("imp.preview"), [this] { m_sheet.previewGuide(m_app); }, true);
        footer().addWidget(m_preview);
        m_editor->editor()->setFocus();
        refresh();
    }

    // Brings the buttons, the reading status and the editor in line with the sheet. The preview
    // button exists in both forms and is handled first; everything after the test of m_read
    // belongs to the form that reads a window.
    void refresh() override
    {
        m_preview->setEnabled(!m_sheet.guidedIsEmpty());
        if (!m_read)
            return;
        const bool reading = m_sheet.readingWindow();
        m_read->setText(reading ? L("imp.status.reading") : L("imp.read.button"));
        m_read->updateGeometry();
        // The button is off during a read, so a second one cannot be started from here, and off
        // when the app is not installed. The installation is asked for anew each time, while the
        // wording of step 1 keeps the answer from when the page was built.
        m_read->setEnabled(m_sheet.guidedInstalled() && !reading);
        const int total = int(m_sheet.windowWords().size());
        m_total->setText(L("imp.read.total", {total}));
        // A total of 0 is hidden, so no count appears before the first words have been read.
        m_total->setVisible(total > 0);
        m_note->setText(m_sheet.readNote().value_or(QString()));
        m_note->setVisible(m_sheet.readNote().has_value());
        // In this form the sheet's paste text can differ from the editor's, and then the sheet's
        // wins. When the two agree the editor is left alone: setting the text again could move the
        // caret under the user's typing.
        if (m_editor->text() != m_sheet.pasteText())
            m_editor->setText(m_sheet.pasteText());
    }

private:
    // One numbered row: badge, text, and an optional widget at the end, which may be null. The
    // text has the only stretch factor, so it wraps within the width left over, and the badge
    // stays centred beside it when it runs to several lines.
    QHBoxLayout* step(int number, const QString& text, QWidget* accessory)
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new NumberBadge(number, this), 0, Qt::AlignVCenter);
        row->addWidget(
            new PaletteText(text, TextStyle{.size = 13, .lines = TextStyle::Lines::wrapped}, this),
            1);
        row->addSpacing(8);
        if (accessory)
            row->addWidget(accessory, 0, Qt::AlignVCenter);
        return row;
    }

    VocabImportSheet& m_sheet;
    App m_app;
    InkButton* m_read = nullptr;
    PaletteText* m_total = nullptr;
    PaletteText* m_note = nullptr;
    InkTextEditor* m_editor;
    InkButton* m_preview;
};

} // namespace

// Creates the page for a step as a child of `parent`, which owns it from then on. Only the sources
// page uses `chooseFile`; for the other steps it is dropped. The page comes back already filled,
// since each constructor ends with a refresh.
Page* makePage(Step step, VocabImportSheet& sheet, std::function<void()> chooseFile,
               QWidget* parent)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // step added without a page.
    switch (step) {
    case Step::sources:
        return new SourcesPage(sheet, std::move(chooseFile), parent);
    case Step::paste:
        return new PastePage(sheet, parent);
    case Step::preview:
        return new PreviewPage(sheet, parent);
    case Step::message:
        return new MessagePage(sheet, parent);
    case Step::guided:
        return new GuidedPage(sheet, parent);
    }
    // Reached only by a value outside the listed steps; the message page can stand in because it
    // copes with a sheet that has no message.
    return new MessagePage(sheet, parent);
}

} // namespace quillon::ui::vocab_import
