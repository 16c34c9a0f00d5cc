#pragma once
// The home page's title naming the key the user dictates with. It shows its wide form, one line
// with the key drawn as a key cap, wherever that fits whole; otherwise one wrapped text with the
// key's name in the brand colour.

#include <QStringList>
#include <QWidget>

class QLabel;

namespace quillon::ui {

class AccentKey;

class GreetingTitle : public QWidget
{
public:
    static constexpr double kSize = 33;
    static constexpr double kKeySize = 25;
    static constexpr double kLetterSpacing = -1;
    static constexpr int kBeforeKey = 8;
    static constexpr int kAfterKey = 4;

    // `pieces`: the title's template cut at each placeholder; `keyText` stands in between.
    GreetingTitle(const QStringList& pieces, const QString& keyText, QWidget* parent = nullptr);

    enum class Form { wide, narrow };
    Form form() const { return wideFits(width()) ? Form::wide : Form::narrow; }
    AccentKey* key() const { return m_key; }
    // The narrow form's text as marked up for drawing.
    QString narrowMarkup() const;
    // The key's colour in the narrow form, for the appearance the title is drawn in now.
    QColor narrowKeyColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool wideFits(int width) const;
    void showNarrowColours();

    QStringList m_pieces;
    QString m_keyText;
    QWidget* m_wide;
    AccentKey* m_key;
    QLabel* m_narrow;
};

} // namespace quillon::ui
