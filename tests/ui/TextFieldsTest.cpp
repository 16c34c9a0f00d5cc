// The text-entry kit: which look a box shows, what a click focuses, the placeholder, Return, and
// the field gallery's forced looks and its shortcut messages.

#include "ui/components/TextFields.h"
#include "platform/sim/SimLocalKeyEvents.h"
#include "services/L.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/components/FieldGallery.h"
#include "ui/components/ShortcutField.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quillon;
using namespace quillon::ui;

namespace {

// The Window role is what decides between the dark and the light look of the widgets under test,
// so changing this one colour switches their appearance.
QPalette withWindow(QPalette palette, QColor window)
{
    palette.setColor(QPalette::Window, window);
    return palette;
}

const QColor kDarkWindow(0x20, 0x20, 0x22);
const QColor kLightWindow(0xF0, 0xF0, 0xF0);

// A window with a field and a second widget that can hold the focus instead.
struct FieldWindow
{
    // Focus goes to the other widget last, so a test starts with the field at rest. The window has
    // to be active first: in an inactive one, setFocus() is only remembered and hasFocus() stays
    // false.
    FieldWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(320, 160);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        QApplication::processEvents();
    }
    // A press where the pointer is, delivered to the widget there.
    void clickInField(QPoint point)
    {
        // The click goes to whatever child lies at that point, be it the icon, the text line or
        // the box, and not straight to the field. Otherwise a child that swallows the press would
        // go unnoticed.
        const QPoint at = field->mapTo(&window, point);
        QWidget* target = window.childAt(at);
        // A failure here ends only this method; the test that called it goes on.
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
    }

    // Declared first, so it's in force before the widgets are built and until they are gone.
    quillon::testing::ReducedMotion still;
    QWidget window;
    // Created without a parent; the layout in the constructor hands both widgets to the window,
    // which deletes them.
    SearchField* field = new SearchField(QStringLiteral("Search"));
    QLineEdit* other = new QLineEdit;
};

// Sends the event straight to the widget without moving a pointer. It's handled before the call
// returns, so the new look can be read at once.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

TEST(FieldChrome, TheShownLookPutsThePreviewBeforeTheRealStateAndFocusBeforeHover)
{
    using namespace palette::field;
    const struct
    {
        const char* name;
        // No value means no preview, and the real state shows. An empty FieldPreview{} is
        // something else: it forces the resting look over real focus and hover.
        std::optional<FieldPreview> preview;
        bool focused;
        bool hovered;
        bool enabled;
        bool dark;
        DynamicColor fill;
        DynamicColor border;
        // Stands for the ring and the shadow, which appear and vanish together.
        bool ring;
    } cases[] = {
        {"at rest", std::nullopt, false, false, true, false, kFill, kBorder, false},
        {"hovered", std::nullopt, false, true, true, false, kFillHover, kBorderHover, false},
        {"focused", std::nullopt, true, false, true, false, kFillFocus, kBorderFocus, true},
        {"focus wins over hover", std::nullopt, true, true, true, false, kFillFocus, kBorderFocus,
         true},
        {"a disabled box never shows hover", std::nullopt, false, true, false, false, kFill,
         kBorder, false},
        {"a forced focus without the real one", FieldPreview{.focused = true}, false, false, true,
         false, kFillFocus, kBorderFocus, true},
        {"a forced rest hides the real focus and hover", FieldPreview{}, true, true, true, false,
         kFill, kBorder, false},
        {"a forced hover on a disabled box", FieldPreview{.hover = true}, false, false, false,
         false, kFill, kBorder, false},
        {"dark: hovered", std::nullopt, false, true, true, true, kFillHover, kBorderHover, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget area;
        area.setPalette(withWindow(area.palette(), c.dark ? kDarkWindow : kLightWindow));
        // The preview below is set on the parent and not on the chrome, so each case with one also
        // checks that it reaches the boxes inside.
        auto* chrome = new FieldChrome(9, {}, &area);
        if (c.preview)
            setFieldPreview(area, c.preview);
        chrome->setFocused(c.focused);
        // The hover arrives while the box is still enabled and only then is the box disabled: a
        // hover already under way has to vanish from the look too.
        hover(*chrome, c.hovered);
        chrome->setEnabled(c.enabled);
        const Appearance appearance = c.dark ? Appearance::dark : Appearance::light;
        // Read without running the event loop or a clock, so look() has to answer with the colours
        // of the state just set and not with those of a transition.
        const FieldChrome::Look look = chrome->look();
        EXPECT_EQ(look.fill, c.fill.resolve(appearance));
        EXPECT_EQ(look.border, c.border.resolve(appearance));
        EXPECT_EQ(look.ringOpacity, c.ring ? FieldChrome::kRingOpacity : 0.0);
        EXPECT_EQ(look.shadowOpacity, c.ring ? FieldChrome::kShadowOpacity : 0.0);
    }
}

TEST(InkTextField, AClickAnywhereInTheBoxFocusesTheFieldButTheInlineButtonDoesNot)
{
    FieldWindow w;
    ASSERT_TRUE(w.other->hasFocus());
    // In the field's own coordinates, which is what clickInField() takes.
    const QRectF box = w.field->box();
    const struct
    {
        const char* name;
        QPoint at;
    } focusing[] = {
        {"the padding at the far end", QPoint(int(box.right()) - 4, int(box.center().y()))},
        {"the space above the text line", QPoint(int(box.center().x()), int(box.top()) + 2)},
        {"the search icon", w.field->icon()->mapTo(w.field, w.field->icon()->rect().center())},
    };
    for (const auto& c : focusing) {
        SCOPED_TRACE(c.name);
        // Takes the focus away again before each click; left in the field by the previous one, it
        // would make the check pass whatever the click does.
        w.other->setFocus();
        QApplication::processEvents();
        w.clickInField(c.at);
        EXPECT_TRUE(w.field->line()->hasFocus());
        EXPECT_TRUE(w.field->shownFocus());
    }

    // The clear button empties the field and leaves the focus where it was.
    w.field->setText(QStringLiteral("kube"));
    // The loop left the focus in the field, so it's moved out first: only then can the click show
    // that the button doesn't pull it in.
    w.other->setFocus();
    QApplication::processEvents();
    FieldInlineButton* clear = w.field->clearButton();
    // There is text, so the button has to be there. The test stops otherwise, since a click on a
    // hidden button would prove nothing.
    ASSERT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), L(QStringLiteral("main.search.clear")));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(w.field->text(), QString());
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_FALSE(clear->isVisible()) << "no text and no close action: no button";
}

TEST(InkTextField, ThePlaceholderIsTheFieldsOwnAndDimsWhileFocused)
{
    FieldWindow w;
    PaletteText* placeholder = w.field->placeholder();
    // Were the line edit given the text too, two placeholders would be drawn over each other. It
    // gets the text as its accessible name instead, checked next.
    EXPECT_TRUE(w.field->line()->placeholderText().isEmpty()) << "the system's never shows";
    EXPECT_EQ(w.field->line()->accessibleName(), "Search");
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->opacity(), 1.0);
    EXPECT_EQ(placeholder->colour(), palette::kInkTertiary.in(*w.field));

    w.field->line()->setFocus();
    QApplication::processEvents();
    // FieldWindow holds reduced motion, so the dimmed value is expected right away and no fade has
    // to be waited for.
    EXPECT_EQ(placeholder->opacity(), InkTextField::kFocusedPlaceholderOpacity);
    EXPECT_TRUE(w.field->icon()->active());

    QTest::keyClick(w.field->line(), Qt::Key_K);
    EXPECT_FALSE(placeholder->isVisible());
    QTest::keyClick(w.field->line(), Qt::Key_Backspace);
    EXPECT_TRUE(placeholder->isVisible()) << "back as soon as the last character goes";
}

namespace {

// The first and last inked column, counted from the area's left edge. Both stay -1 when nothing is
// drawn, so a caller has to check first before it trusts last.
struct Columns
{
    int first = -1;
    int last = -1;
};

// The columns of the focused text area where its caret, or anything else in ink, is drawn.
Columns inkColumns(QWidget& window, const QWidget& area)
{
    // The whole window is grabbed, so the area appears on its real ground, and its place in the
    // window is mapped to find it in the image.
    const QImage shown = window.grab().toImage();
    const QRect where(area.mapTo(&window, QPoint(0, 0)), area.size());
    Columns ink;
    for (int x = where.left(); x <= where.right(); ++x)
        for (int y = where.top(); y <= where.bottom(); ++y)
            if (qGray(shown.pixel(x, y)) < 128) {
                // Columns are scanned from left to right: the first dark one sets first once, and
                // each dark one moves last along. A caret alone in column 2 gives 2 and 2.
                if (ink.first < 0)
                    ink.first = x - where.left();
                ink.last = x - where.left();
                // One dark pixel settles the column, so the scan goes on with the next.
                break;
            }
    return ink;
}

// A field of the kit in a window of the given direction, focused and empty.
struct TypingBox
{
    QWidget* box;
    // Where its text is drawn, and takes the focus.
    QWidget* area;
    // Replaces the whole text and puts the caret after it, as if the text had been typed.
    std::function<void(const QString&)> type;
};

using MakeTypingBox = std::function<TypingBox()>;

} // namespace

TEST(InkTextField, AnEmptyFieldsCaretStandsAtItsLeadingEdgeAndTypedTextTakesItsOwnDirection)
{
    quillon::testing::ReducedMotion still;
    const struct
    {
        const char* name;
        // A maker and not a widget: each box is shown in two windows, and each window deletes its
        // own at the end.
        MakeTypingBox make;
    } boxes[] = {
        {"single line",
         [] {
             auto* field = new InkTextField({.placeholder = QString(), .size = 14, .height = 38});
             // The caret goes behind the text with nothing selected, as a selection would be drawn
             // and could count as ink.
             return TypingBox{field, field->line(), [field](const QString& text) {
                                  field->setText(text);
                                  field->line()->end(false);
                              }};
         }},
        {"editor",
         [] {
             auto* editor = new InkTextEditor(QString(), 14, 12);
             editor->setFixedHeight(90);
             // The viewport is where a QPlainTextEdit draws its text. Focus set on it passes to
             // the editor, which is its focus proxy.
             return TypingBox{editor, editor->editor()->viewport(), [editor](const QString& text) {
                                  editor->setText(text);
                                  editor->editor()->moveCursor(QTextCursor::End);
                              }};
         }},
    };
    // The width is kept as a number because the area is gone with its window by the time the
    // results are compared.
    struct Shown
    {
        Columns empty;
        Columns english;
        int width = 0;
    };
    // Shows one box in a fresh window of the given direction and measures it twice, empty and with
    // a word. The direction is set before the box is made, and the empty box must be measured
    // before anything is typed.
    const auto shown = [](const MakeTypingBox& make, Qt::LayoutDirection direction) {
        QWidget window;
        window.setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(&window);
        const TypingBox typing = make();
        layout->addWidget(typing.box);
        window.resize(320, 140);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        typing.area->setFocus();
        QApplication::processEvents();
        Shown result{.empty = inkColumns(window, *typing.area), .width = typing.area->width()};
        typing.type(QStringLiteral("Kubernetes"));
        QApplication::processEvents();
        // The caret stands behind the word now, so it counts as ink too, and last may be its
        // column.
        result.english = inkColumns(window, *typing.area);
        return result;
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        // The names tell the direction of the window. The word typed is the same English one in
        // both.
        const Shown english = shown(b.make, Qt::LeftToRight);
        const Shown hebrew = shown(b.make, Qt::RightToLeft);
        // Has to come before the check of last: without any caret both columns are -1, and -1 <= 8
        // would pass.
        ASSERT_GE(english.empty.first, 0) << "the focused field shows its caret";
        EXPECT_LE(english.empty.last, 8) << "at the left";
        ASSERT_GE(hebrew.empty.first, 0) << "the focused field shows its caret";
        // Mirroring turns the caret's right edge into its left one. In an area 200 wide, a caret
        // ending in column 2 would be expected to begin in column 200 - 1 - 2 = 197.
        EXPECT_NEAR(hebrew.empty.first, hebrew.width - 1 - english.empty.last, 2)
            << "right to left, the empty field's caret is its English place mirrored";
        EXPECT_LE(hebrew.english.first, 8) << "an English word typed starts at the left";
        // The word ends in the same column in both windows: its own direction decides, and not
        // that of the window.
        EXPECT_NEAR(hebrew.english.last, english.english.last, 2);
    }
}

// The grey of the field icon's most opaque pixel.
int iconGrey(FieldIcon& icon)
{
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so on the transparent image only the
    // icon's own pixels have any opacity.
    icon.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starts fully transparent, so any drawn pixel beats it. An icon that draws nothing gives
    // black, grey 0.
    QColor strongest(Qt::transparent);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (const QColor pixel = shown.pixelColor(x, y); pixel.alpha() > strongest.alpha())
                strongest = pixel;
    // The colour is taken without its opacity, so thin, smoothed strokes don't make the ink look
    // paler than it is.
    return qGray(strongest.rgb());
}

// The search field's icon turns to the ink along with the box's focus look, over its 0.15 s.
TEST(SearchField, ItsIconTakesTheInkAlongWithTheFocus)
{
    // The window is built by hand here because FieldWindow holds reduced motion, and there would
    // be no midway state to catch.
    quillon::testing::VirtualAnimationClock clock;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new SearchField(QStringLiteral("Search"));
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.resize(320, 120);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    // Both inks become greys, so one number tells how far the icon has come. The checks below
    // count on the resting ink being the lighter of the two.
    const int rest = qGray(palette::kInkTertiary.in(*field).rgb());
    const int ink = qGray(palette::kInk.in(*field).rgb());
    ASSERT_NEAR(iconGrey(*field->icon()), rest, 6) << "at rest, the faint ink";

    field->line()->setFocus();
    clock.step(std::chrono::milliseconds(60));
    // At 60 of 150 ms the icon has to be more than 10 greys away from both ends, which a colour
    // that jumps at the start or at the end would fail.
    const int midway = iconGrey(*field->icon());
    EXPECT_LT(midway, rest - 10) << "on its way to the ink";
    EXPECT_GT(midway, ink + 10) << "on its way to the ink";
    clock.step(std::chrono::milliseconds(150));
    EXPECT_NEAR(iconGrey(*field->icon()), ink, 6);
}

TEST(InkTextField, ReturnSubmitsTheFieldOnceAndBreaksTheLineInTheEditor)
{
    FieldWindow w;
    QSignalSpy submitted(w.field, &InkTextField::submitted);
    w.field->line()->setFocus();
    QTest::keyClicks(w.field->line(), "kube");
    QTest::keyClick(w.field->line(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(w.field->text(), "kube");

    // The three lines are the placeholder, not the content, so the text read below holds just what
    // is typed.
    InkTextEditor editor(QStringLiteral("One\nTwo\nThree"), 14, 12);
    QSignalSpy edited(&editor, &InkTextEditor::textChanged);
    QTest::keyClicks(editor.editor(), "a");
    QTest::keyClick(editor.editor(), Qt::Key_Return);
    QTest::keyClicks(editor.editor(), "b");
    EXPECT_EQ(editor.text(), "a\nb");
    // The signal carries the whole text and not the last change, so its last emission equals
    // text().
    EXPECT_EQ(edited.last().at(0).toString(), "a\nb");
}

TEST(InkTextEditor, APlaceholderOfThreeLinesShowsThreeLinesAndAnEmptyOneNothing)
{
    quillon::testing::ReducedMotion still;
    InkTextEditor three(QStringLiteral("Kubernetes\nPostgres\nTailwind"), 13, 12);
    three.resize(300, 120);
    three.show();
    QApplication::processEvents();
    PaletteText* placeholder = three.placeholder();
    ASSERT_TRUE(placeholder->isVisible());
    const int line = QFontMetrics(placeholder->font()).height();
    EXPECT_GE(placeholder->height(), 3 * line);
    EXPECT_LT(placeholder->height(), 4 * line);
    // It sits where the first line of text starts.
    EXPECT_EQ(placeholder->x(), int(three.box().x()) + InkTextEditor::kPlaceholderInset);
    EXPECT_EQ(placeholder->y(), int(three.box().y()) + InkTextEditor::kPadding);

    // An empty placeholder has to be hidden, not merely drawn without text.
    InkTextEditor none(QString(), 13, 12);
    none.show();
    QApplication::processEvents();
    EXPECT_FALSE(none.placeholder()->isVisible());
}

TEST(FieldPreview, AForcedFocusReachesTheAccessoriesWithoutTheKeyboard)
{
    FieldWindow w;
    // Set on the window, not the field: the preview applies to the fields inside it, while the
    // real focus stays with the other widget.
    setFieldPreview(w.window, FieldPreview{.focused = true});
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_TRUE(w.field->shownFocus());
    EXPECT_TRUE(w.field->icon()->active());
    EXPECT_EQ(w.field->placeholder()->opacity(), InkTextField::kFocusedPlaceholderOpacity);
    // Taking the preview away brings back the real state, and the field never had the focus.
    setFieldPreview(w.window, std::nullopt);
    EXPECT_FALSE(w.field->shownFocus());
    EXPECT_FALSE(w.field->icon()->active());
}

// The gallery, rendered offscreen: each row shows its forced look on every field in it.
class FieldGalleryRender : public ::testing::Test
{
protected:
    // Takes the base type, so add fields, search fields and the editor can all be sampled alike.
    QColor boxColour(const QImage& image, const FieldChrome& field) const
    {
        const QRectF box = field.box();
        // Inside the box, clear of the border and of any text.
        const QPoint at = field.mapTo(&m_gallery, QPoint(int(box.left()) + 6, int(box.top()) + 4));
        return image.pixelColor(at);
    }
    QImage render(Appearance appearance)
    {
        // The palette comes before the grab, as the gallery takes its appearance from the window
        // colour. The same gallery can thus be rendered again in the other appearance.
        m_gallery.setPalette(withWindow(
            m_gallery.palette(), appearance == Appearance::dark ? kDarkWindow : kLightWindow));
        m_gallery.resize(m_gallery.sizeHint());
        // Places the children now; no event loop runs here to do it before their positions are
        // read.
        m_gallery.layout()->activate();
        return m_gallery.grab().toImage();
    }

    // The order of these members matters: the capture is built from the desk's shortcuts and the
    // key events, and the gallery from the capture. They are destroyed in reverse, so nothing
    // outlives what it refers to.
    quillon::testing::ReducedMotion m_still;
    quillon::testing::ShortcutDesk m_desk;
    platform::sim::SimLocalKeyEvents m_windows;
    input::ShortcutCapture m_capture{m_desk.shortcuts, m_windows};
    FieldGallery m_gallery{m_capture};
};

TEST_F(FieldGalleryRender, EachRowShowsItsLookInBothAppearances)
{
    const QList<DictionaryAddField*> adds = m_gallery.findChildren<DictionaryAddField*>();
    const QList<SearchField*> searches = m_gallery.findChildren<SearchField*>();
    // There are three rows with two fields of each kind, listed row by row, so row r has the
    // indices 2r and 2r + 1. The counts are asserted because the loops below index by them.
    ASSERT_EQ(adds.size(), 6);
    ASSERT_EQ(searches.size(), 6);
    // In the order of the gallery's rows: at rest, hovered, focused.
    const DynamicColor rows[] = {palette::field::kFill, palette::field::kFillHover,
                                 palette::field::kFillFocus};
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const QImage image = render(appearance);
        EXPECT_GT(image.width(), 2 * FieldGallery::kSearchWidth);
        // A pixel in the corner, outside every field: it shows that the ground itself follows the
        // appearance.
        EXPECT_EQ(image.pixelColor(2, 2), palette::kCanvas.resolve(appearance));
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const QColor expected = rows[row].resolve(appearance);
            EXPECT_EQ(boxColour(image, *adds[2 * row]), expected);
            EXPECT_EQ(boxColour(image, *adds[2 * row + 1]), expected);
            EXPECT_EQ(boxColour(image, *searches[2 * row]), expected);
        }
        // The editor at the foot always shows the focus look.
        const InkTextEditor* editor = m_gallery.findChild<InkTextEditor*>();
        ASSERT_TRUE(editor);
        // No widget was given the focus here, so this look can only be a forced one.
        EXPECT_TRUE(editor->shownFocus());
        EXPECT_EQ(boxColour(image, *editor), palette::field::kFillFocus.resolve(appearance));
    }
}

TEST_F(FieldGalleryRender, TypingInOneFieldShowsTheTextInEveryFieldBoundToIt)
{
    const QList<DictionaryAddField*> adds = m_gallery.findChildren<DictionaryAddField*>();
    ASSERT_EQ(adds.size(), 6);
    // The fields with odd indices share the filled text, those with even ones the other, which the
    // editor shows too.
    EXPECT_EQ(adds[1]->text(), "Kubernetes");
    // Written in the last row, so the fields above it can get the text only through what they
    // share.
    adds[4]->setText(QStringLiteral("Helm"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(adds[2 * row]->text(), "Helm");
    EXPECT_EQ(m_gallery.findChild<InkTextEditor*>()->text(), "Helm");
    EXPECT_EQ(adds[1]->text(), "Kubernetes") << "the filled text is another text";
}

TEST_F(FieldGalleryRender, AShortcutRefusalShowsBesideItsOwnFieldOnly)
{
    // The controls declare no meta-object of their own: picked out by their C++ type.
    std::vector<const ShortcutField*> fields;
    for (const QWidget* child : m_gallery.findChildren<QWidget*>()) {
        if (const auto* field = dynamic_cast<const ShortcutField*>(child))
            fields.push_back(field);
    }
    // Asserted because fields[1] is read below.
    ASSERT_EQ(fields.size(), 3u);
    // Returns the first text found under the field's parent, so it relies on each field sharing a
    // parent with its own message and with no other.
    const auto message = [](const ShortcutField* field) {
        for (const QWidget* sibling : field->parentWidget()->findChildren<QWidget*>()) {
            if (const auto* text = dynamic_cast<const PaletteText*>(sibling))
                return text->text();
        }
        // A phrase and not an empty string, since empty is the right answer for a field without a
        // refusal: a missing text would pass unseen.
        return QStringLiteral("no message text");
    };
    // The capture has to be running before the key is posted, and its kind decides which field the
    // refusal belongs to.
    m_capture.begin(input::ShortcutKind::toggle);
    m_windows.post({.type = platform::KeyEvent::Type::keyDown, .keyCode = 15});
    for (const ShortcutField* field : fields) {
        SCOPED_TRACE(int(field->kind()));
        EXPECT_EQ(message(field), field->kind() == input::ShortcutKind::toggle
                                      ? L("main.key.invalidToggle")
                                      : QString());
    }
    m_capture.stop();
    // fields[1] is the toggle field: the loop above has just found the toggle's message on the
    // field of that kind alone.
    EXPECT_EQ(message(fields[1]), L("main.key.invalidToggle")) << "a refusal outlasts the capture";
    // Begun for another kind on purpose: the old refusal has to go even though the toggle isn't
    // the shortcut being captured now.
    m_capture.begin(input::ShortcutKind::talk);
    EXPECT_EQ(message(fields[1]), QString()) << "a new capture clears it";
}

} // namespace
