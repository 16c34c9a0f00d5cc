// The bulk editor lets text in and never out; the edit keys map to their actions.
#include "ui/dictionary/NoCopyTextEditor.h"
#include "ui/components/EditKeys.h"
#include "ui/dictionary/NoCopyTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Drives a shown and focused editor with key presses, mouse events and the application's
// clipboard, and checks what gets out, what comes in and where the caret ends up. Most tests build
// a fresh Editor, whose constructor shows the window, focuses the inner view and runs the event
// loop, so that keys, focus and cursor rectangles work on a live widget. The edit key tests go in
// from the other side, with key events handed to performEditKey() or typed into an EditingWindow.
struct Editor
{
    Editor()
    {
        editor.resize(300, 200);
        editor.show();
        editor.activateWindow();
        view()->setFocus();
        QApplication::processEvents();
    }
    NoCopyTextView* view() { return editor.textView(); }
    // The anchor is set at from and the caret at to, so equal values give a bare caret.
    // textCursor() returns a copy, which has no effect until it is set back.
    void select(int from, int to)
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }

    NoCopyTextEditor editor{13, 12, "Vocabulary"};
};

TEST(NoCopyTextEditor, CopyAndCutTakeNothingOut)
{
    Editor e;
    e.editor.setText("Alpha\nBeta");
    // The clipboard gets a known text and "Alpha" is selected, so any copy that worked would
    // replace "before".
    QApplication::clipboard()->setText("before");
    e.select(0, 5);
    QTest::keyClick(e.view(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(e.view(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(e.view(), Qt::Key_Insert, Qt::ControlModifier);
    // Called directly as well, since these slots can be reached without a key press.
    e.view()->copy();
    e.view()->cut();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(e.editor.text(), "Alpha\nBeta");
}

TEST(NoCopyTextEditor, PasteBringsTextInAndReportsTheWholeText)
{
    Editor e;
    e.editor.setText("Alpha");
    QSignalSpy edits(&e.editor, &NoCopyTextEditor::textEdited);
    // Paste goes in at the caret, so it has to stand after "Alpha" for the new line to follow it.
    e.view()->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("\nGamma");
    QTest::keyClick(e.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.editor.text(), "Alpha\nGamma");
    ASSERT_FALSE(edits.isEmpty());
    // Only the last signal is checked, so one paste may report more than once as long as it ends
    // with the whole text.
    EXPECT_EQ(edits.last().at(0).toString(), "Alpha\nGamma");
    edits.clear();
    e.editor.setText("from outside");
    EXPECT_TRUE(edits.isEmpty()) << "only the user's edits are reported";
}

TEST(NoCopyTextEditor, TheContextMenuOffersOnlyWaysToBringTextIn)
{
    Editor e;
    e.editor.setText("Alpha Beta");
    e.select(0, 5);
    std::unique_ptr<QMenu> menu(e.view()->createFilteredContextMenu());
    ASSERT_TRUE(menu);
    QStringList names;
    for (QAction* action : menu->actions())
        names.append(action->objectName());
    EXPECT_FALSE(names.contains("edit-copy"));
    EXPECT_FALSE(names.contains("edit-cut"));
    EXPECT_TRUE(names.contains("edit-paste"));
    EXPECT_TRUE(names.contains("select-all"));
    // Every action must be on the list, so even one without an object name, such as a bare
    // separator, would fail.
    for (const QString& name : names)
        EXPECT_TRUE(
            QStringList({"edit-undo", "edit-redo", "edit-paste", "edit-delete", "select-all"})
                .contains(name))
            << name.toStdString();
}

TEST(NoCopyTextEditor, APressInsideTheSelectionPlacesTheCaretInsteadOfDragging)
{
    Editor e;
    e.editor.setText("Alpha Beta");
    e.select(0, 10);
    // A cursor of its own finds the point at position 7 without disturbing the view's selection
    // from 0 to 10.
    QTextCursor middle(e.view()->document());
    middle.setPosition(7);
    const QPoint inside = e.view()->cursorRect(middle).center();
    QTest::mousePress(e.view()->viewport(), Qt::LeftButton, {}, inside);
    // Checked before the release, because a text view that allows dragging keeps its selection
    // while the button is down.
    EXPECT_FALSE(e.view()->textCursor().hasSelection());
    QTest::mouseRelease(e.view()->viewport(), Qt::LeftButton, {}, inside);
}

TEST(NoCopyTextEditor, ReplacingTheTextKeepsWhatTheSelectionStillCovers)
{
    struct Case
    {
        const char* name;
        int from, to;
        QString replacement;
        // The start decides: 2 to 8 cut to the 5 characters of "Alpha" gives 2 to 5, but 6 to 9
        // against the 3 of "Alp" starts beyond the end and goes to 0, not to 3.
        int start, end;
    } cases[] = {
        {"a caret the new text still reaches stays", 3, 3, "Alphabet", 3, 3},
        {"a selection is cut at the new end", 2, 8, "Alpha", 2, 5},
        {"a caret wholly beyond the new end goes to the start", 9, 9, "Al", 0, 0},
        {"a selection wholly beyond the new end goes to the start", 6, 9, "Alp", 0, 0},
    };
    for (const Case& c : cases) {
        Editor e;
        e.editor.setText("Alpha Beta");
        e.select(c.from, c.to);
        e.editor.setText(c.replacement);
        const QTextCursor cursor = e.view()->textCursor();
        EXPECT_EQ(cursor.selectionStart(), c.start) << c.name;
        EXPECT_EQ(cursor.selectionEnd(), c.end) << c.name;
    }
}

TEST(NoCopyTextEditor, AClickInTheChromeFocusesTheTextAndTheRingFollowsLater)
{
    Editor e;
    // The layout makes this widget a child of the editor. Declared after e, it is destroyed first,
    // so the editor never deletes an object on the stack.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    e.editor.layout()->addWidget(&other);
    QApplication::processEvents();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(e.editor.isFocused());
    QTest::mouseClick(&e.editor, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(e.view()->hasFocus());
    EXPECT_FALSE(e.editor.isFocused()) << "the ring changes one turn later";
    QApplication::processEvents();
    EXPECT_TRUE(e.editor.isFocused());
    e.editor.setFontSize(20);
    EXPECT_EQ(e.view()->font().pixelSize(), 20);
    EXPECT_EQ(e.view()->accessibleName(), "Vocabulary");
}

TEST(EditKeys, MapTheStandardShortcutsAndNothingElse)
{
    Editor e;
    e.editor.setText("Alpha");
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeModifiers;
        // Whether the key was mapped, not whether text moved: Ctrl+C is true although this view
        // copies nothing out. An extra Alt, Meta, keypad or Caps Lock modifier makes it false.
        bool handled;
    } cases[] = {
        {Qt::Key_A, Qt::ControlModifier, 0, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0, true},
        {Qt::Key_C, Qt::ControlModifier, 0, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, 0, false},
        {Qt::Key_C, Qt::ControlModifier | Qt::MetaModifier, 0, false},
        {Qt::Key_C, Qt::ControlModifier, 0x2, false}, // Caps Lock
        {Qt::Key_V, Qt::ControlModifier | Qt::KeypadModifier, 0, false},
        {Qt::Key_X, Qt::ShiftModifier, 0, false},
        {Qt::Key_Q, Qt::ControlModifier, 0, false},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, 0, 0, c.nativeModifiers);
        // The call names no widget, so the focused view of e is what the actions reach.
        EXPECT_EQ(performEditKey(event), c.handled) << c.key << " " << int(c.modifiers);
    }
    EXPECT_EQ(e.view()->textCursor().selectedText(), "Alpha") << "select all reached the view";
}

TEST(EditKeys, AnEditingWindowAppliesThemFirst)
{
    EditingWindow window;
    // The window is the parent and deletes the field.
    auto* field = new QLineEdit(&window);
    field->setText("words");
    window.show();
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "words");
}

} // namespace
