#pragma once
// The frame of every page of the main window and every settings page: a scrolling column under a
// large title with an optional subtitle and an accessory at the right; settings grouped in rounded
// boxes with an optional label above and footnote below; one row per setting with its title, an
// optional explanation and its control at the right; two small heading labels; and the program's
// mark drawn from its two bundle images.

#include "ui/looks/Palette.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quillon::ui {

class PaletteText;

// The page's horizontal and bottom margin, handed down by the window that hosts the page.
inline constexpr int kPageInset = 56;
inline constexpr int kSettingsPageInset = 44;
void setPageInset(QWidget& container, int inset);
// The main window's preview command lays pages out whole, without scrolling.
void setStaticPreview(QWidget& container, bool staticPreview);

class PageScroll : public QWidget
{
public:
    static constexpr double kTitleSize = 28;
    static constexpr double kTitleKerning = -0.6;
    static constexpr double kSubtitleSize = 14;
    static constexpr int kTitleSpacing = 8;
    static constexpr int kTrailingMinimumGap = 16;
    static constexpr int kHeaderBottom = 30;
    static constexpr int kColumnTop = 30;
    // Above the scroll area, so scrolling starts this far below the page's top.
    static constexpr int kPageTop = 22;
    static constexpr int kSettingsMaxWidth = 760;
    static constexpr int kInsightsMaxWidth = 880;

    // `trailing` may be null. The texts are already translated.
    PageScroll(const QString& title, const std::optional<QString>& subtitle, int maxWidth,
               QWidget* trailing, QWidget* content, QWidget* parent = nullptr);

    int inset() const { return m_inset; }
    bool staticPreview() const { return m_static; }
    // The column of the header and the content, as laid out now.
    QWidget* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }
    PaletteText* subtitle() const { return m_subtitle; }

protected:
    bool event(QEvent* event) override;

private:
    void readEnvironment();

    QWidget* m_column;
    QWidget* m_padded;
    QScrollArea* m_scroll = nullptr;
    PaletteText* m_subtitle = nullptr;
    QVBoxLayout* m_outer;
    int m_maxWidth;
    int m_inset = kPageInset;
    bool m_static = false;
    bool m_placed = false;
};

class SettingRow;

class SettingsGroup : public QWidget
{
public:
    static constexpr int kSpacing = 10;
    static constexpr double kRadius = 14;
    static constexpr double kFooterSize = 12.5;
    static constexpr int kFooterPadding = 4;
    static constexpr int kBottom = 30;

    SettingsGroup(const std::optional<QString>& title, const std::optional<QString>& footer,
                  QWidget* parent = nullptr);
    void addRow(QWidget* row);
    // The rounded box that holds the rows.
    QWidget* box() const { return m_box; }

private:
    QWidget* m_box;
    QVBoxLayout* m_rows;
};

class SettingRow : public QWidget
{
public:
    enum class Divider { none, below };
    static constexpr int kSpacing = 20;
    static constexpr int kTextSpacing = 4;
    static constexpr int kControlMinimumGap = 8;
    static constexpr int kHorizontalPadding = 20;
    static constexpr int kVerticalPadding = 16;
    static constexpr double kTitleSize = 14;
    static constexpr double kDetailSize = 13;
    static constexpr double kDetailLineSpacing = 1.5;

    // An empty detail shows as no detail. `control` may be null.
    SettingRow(const QString& title, const std::optional<QString>& detail, Divider divider,
               QWidget* control, QWidget* parent = nullptr);
    PaletteText* detail() const { return m_detail; }
    QWidget* hairline() const { return m_hairline; }
    // A detail of its own making under the title, for one that is more than a text.
    void addDetail(QWidget* detail);

private:
    QVBoxLayout* m_texts;
    PaletteText* m_detail = nullptr;
    QWidget* m_hairline = nullptr;
};

// A line in the line colour, 1 high, across its whole width: the divider between the parts of a
// page or sheet.
QWidget* hairline(QWidget* parent);
// The same from `inset` to the trailing edge: the divider under a block of a group that is no
// SettingRow.
QWidget* insetHairline(int inset);

// The heading above a group's box, lined up with the inside of the box.
class GroupLabel : public QWidget
{
public:
    static constexpr double kSize = 13;
    static constexpr int kLeading = 4;
    explicit GroupLabel(const QString& text, QWidget* parent = nullptr);
};

// A small section heading, shown as given (no change of case).
class SectionLabel : public QWidget
{
public:
    static constexpr double kSize = 12;
    static constexpr double kKerning = 0.4;
    static constexpr int kLeading = 4;
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
};

// The program's mark: "menubar-line" of the bundle's images, with "menubar-dot" over it in the
// brand colour. None of it shows, and it takes no space, when either image is missing.
std::optional<QImage> menuBarImage(const QString& suffix);
struct MarkImages
{
    std::optional<QImage> line;
    std::optional<QImage> dot;
};
// Loaded once, the line image first; the dot is looked up only when the line exists.
const MarkImages& markImages();
// A template image: its shape filled with the colour, its transparency kept.
QImage tinted(const QImage& shape, const QColor& colour);
// Both images drawn as templates: only their shape counts, the colour is the line colour and the
// brand colour unless another is given.
std::array<QImage, 2> markLayers(const QImage& line, const QImage& dot, const QColor& lineColour,
                                 const QColor& dotColour = palette::brand());

// The program's mark: its line in the given colour, its dot in the brand colour.
class BrandMark : public QWidget
{
public:
    explicit BrandMark(double height, QWidget* parent = nullptr,
                       DynamicColor line = palette::kFaintMark);
    bool empty() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_line;
};

} // namespace quillon::ui
