#pragma once
// A dismissable explanation near the top of a page: a brand dot, a heading, a close button, the
// explanation and an extra widget under it. Once closed it never shows again: the dismissal is
// kept in the settings under "banner." and the banner's identifier, and every banner with that
// identifier, in any window, goes with it.

#include <QString>
#include <QWidget>

#include <optional>

namespace quillon::ui {

class PaletteText;

class Banner : public QWidget
{
public:
    static constexpr double kDotSide = 7;
    static constexpr double kSpacing = 8;
    // The dot's width plus the spacing: the text and the extra widget start under the title.
    static constexpr int kTextIndent = 15;
    static constexpr int kExtraTop = 4;
    static constexpr int kPadding = 18;
    static constexpr double kRadius = 14;
    static constexpr double kFillOpacity = 0.7;
    static constexpr int kBottomSpacing = 22;
    static constexpr int kCloseSide = 22;
    static constexpr double kCloseIconSize = 12;
    static constexpr double kCloseIconWeight = 1.5;

    // `extra` may be null.
    Banner(const QString& id, const QString& title, const QString& text, QWidget* extra,
           QWidget* parent = nullptr);

    static QString settingsKey(const QString& id);
    const QString& id() const { return m_id; }
    bool dismissed() const;
    // The close button's action.
    void dismiss();
    QWidget* closeButton() const { return m_close; }
    // The box, without the spacing below it.
    QRect box() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void disappear();

    QString m_id;
    QWidget* m_close;
    // Its height before it began to go, while it goes.
    std::optional<int> m_fullHeight;
};

} // namespace quillon::ui
