// The pointer the X server shows over the program's fields, as the user sees it: the I-beam over
// the whole chrome of a field, the arrow over the small buttons that sit inside one (a field's
// inline button, the dictionary's add button). Read back with XFixes as the server's own cursor
// image under the pointer, against the images it shows for an I-beam and an arrow.

#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "tests/support/EventLoopWaits.h"
#include "ui/components/StandardFields.h"
#include "ui/components/TextFields.h"
#include "ui/dictionary/DictionaryPage.h"
#include "ui/settings/Prefs.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Xlib last: its macros would break the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <vector>

namespace quillon::ui {
namespace {

using testing::kDeadlineMs;
using testing::waitUntil;

// The server's cursor: its picture and its hot spot.
struct Shape
{
    int width = 0;
    int height = 0;
    int xhot = 0;
    int yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const Shape&) const = default;
};

class HoverPointers : public ::testing::Test
{
protected:
    HoverPointers()
        : m_display(XOpenDisplay(nullptr))
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
    }
    ~HoverPointers() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    Shape shown() const
    {
        Shape shape;
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (!image)
            return shape;
        shape = {image->width, image->height, image->xhot, image->yhot,
                 std::vector<unsigned long>(image->pixels,
                                            image->pixels + image->width * image->height)};
        XFree(image);
        return shape;
    }
    // Moves the server's pointer over the point of the widget, as a mouse does.
    void moveOver(QWidget* widget, QPoint local)
    {
        const QPoint global = widget->mapToGlobal(local);
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        XSync(m_display, False);
    }
    // The shape shown once the pointer rests over the widget and the shape has settled.
    Shape settledOver(QWidget* widget, QPoint local, const Shape& before)
    {
        moveOver(widget, local);
        waitUntil([&] { return shown() != before; }, kDeadlineMs / 3);
        return shown();
    }
    bool showsOver(QWidget* widget, QPoint local, const Shape& expected)
    {
        moveOver(widget, local);
        return waitUntil([&] { return shown() == expected; }, kDeadlineMs / 3);
    }

    Display* m_display;
    LocalisationHooks m_language;
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    Prefs m_prefs;
};

TEST_F(HoverPointers, TheChromeShowsTheIBeamAndTheButtonsInsideAFieldTheArrow)
{
    ASSERT_TRUE(m_display);
    int eventBase = 0;
    int errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(m_display, &eventBase, &errorBase));
    const QString folder = QDir::tempPath() + QStringLiteral("/quillon-hover-XXXXXX");
    QTemporaryDir scratch(folder);
    auto settings = std::make_shared<platform::MemoryDefaults>();
    auto store = std::make_shared<VocabularyStore>(
        scratch.filePath("v.enc"), VocabularyKeySource::file(scratch.filePath("v.key")), settings);
    Vocabulary::ScopedReferences references{store, settings};

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* references_ = new QHBoxLayout;
    auto* ibeam = new QWidget;
    ibeam->setFixedSize(60, 40);
    ibeam->setCursor(Qt::IBeamCursor);
    auto* arrow = new QWidget;
    arrow->setFixedSize(60, 40);
    arrow->setCursor(Qt::ArrowCursor);
    references_->addWidget(ibeam);
    references_->addWidget(arrow);
    column->addLayout(references_);
    auto* search = new SearchField(QStringLiteral("Search"));
    search->line()->setText(QStringLiteral("words"));
    column->addWidget(search);
    auto* page = new DictionaryPage(m_prefs);
    column->addWidget(page);
    window.resize(700, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kDeadlineMs));
    QApplication::processEvents();

    // The two shapes as this server draws them.
    const Shape overIBeam = settledOver(ibeam, {30, 20}, shown());
    const Shape overArrow = settledOver(arrow, {30, 20}, overIBeam);
    ASSERT_NE(overIBeam, overArrow) << "the server shows one shape for both";

    ASSERT_TRUE(search->clearButton() && search->clearButton()->isVisible());
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(page->addField());
    for (QAbstractButton* button : page->addField()->findChildren<QAbstractButton*>())
        if (button->text() == L("main.dict.add"))
            add = button;
    ASSERT_TRUE(add);
    const struct
    {
        const char* name;
        QWidget* widget;
        QPoint at;
        const Shape& expected;
    } cases[] = {
        // The chrome's own padding, left of the text.
        {"a field's chrome", search, {3, search->height() / 2}, overIBeam},
        {"a field's inline button", search->clearButton(),
         search->clearButton()->rect().center(), overArrow},
        {"the add field's chrome", page->addField(), {4, page->addField()->height() / 2},
         overIBeam},
        {"the dictionary's add button", add, add->rect().center(), overArrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From over the other shape, so only the target can bring the one expected.
        const bool arrowExpected = &c.expected == &overArrow;
        ASSERT_TRUE(showsOver(arrowExpected ? ibeam : arrow, {30, 20},
                              arrowExpected ? overIBeam : overArrow));
        EXPECT_TRUE(showsOver(c.widget, c.at, c.expected));
    }
}

} // namespace
} // namespace quillon::ui
