#pragma once
// The test build's note in the sidebar while a production build runs and holds the talk keys:
// a keyboard mark, a short line saying so and a link that asks the production build to quit.
// It shows nothing otherwise (or always, with QUILLON_PREVIEW_TESTTAG = "1", for previews).

#include "ui/components/Buttons.h"

#include <QWidget>

namespace quillon {
class TestBuildState;
}

namespace quillon::ui {

class PaletteText;

class TestBuildKeysTag : public QWidget
{
public:
    static constexpr int kHeight = 24;
    static constexpr int kInset = 14;
    static constexpr int kSpacing = 6;
    static constexpr double kTextSize = 11.5;
    static constexpr double kGlyphSize = 10.5;
    static constexpr double kTextShrink = 0.8;

    explicit TestBuildKeysTag(QWidget* parent = nullptr);
    ~TestBuildKeysTag() override;
    TestBuildKeysTag(const TestBuildKeysTag&) = delete;
    TestBuildKeysTag& operator=(const TestBuildKeysTag&) = delete;

    QAbstractButton* quitButton() const { return m_quit; }
    // The line as drawn at the tag's width: shrunk first, cut only then.
    QFont lineFont() const;

private:
    void follow();

    // The state observed: the one in place when the tag was made.
    TestBuildState& m_state;
    int m_observer = 0;
    QAbstractButton* m_quit;
    PaletteText* m_line;
};

} // namespace quillon::ui
