/*
 * Lays out a page that builds the same fields once for each forced state, from a table of state
 * names and previews. Two shared texts tie the fields together: each field is bound to one of
 * them, and an edit travels from the field to its shared text and out to the others. Shortcut rows
 * listen to the capture passed in and show its error beside the matching field. The page also
 * writes its ink colour into its own palette and renews it when the palette changes.
 */
#include "ui/components/FieldGallery.h"

#include "ui/components/Buttons.h"

#include "services/L.h"
#include "ui/components/ShortcutField.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr double kStateNameSize = 11;
constexpr double kContactSize = 13.5;
constexpr double kContactHeight = 38;
constexpr double kContactRadius = 10;
constexpr double kEditorSize = 14;
constexpr double kEditorRadius = 12;
constexpr double kShortcutMessageSize = 12;

struct State
{
    const char* name;
    FieldPreview preview;
};

constexpr State kStates[] = {
    {"rest", {.hover = false, .focused = false}},
    {"hover", {.hover = true, .focused = false}},
    {"focus", {.hover = false, .focused = true}},
};

// Fields that show one text: an edit in any of them reaches the others.
class SharedText : public QObject
{
public:
    // The text is only stored here; a field receives it when it is bound.
    SharedText(const QString& initial, QObject* parent)
        : QObject(parent)
        , m_text(initial)
    {
    }
    // The field gets the current text before it is connected, so binding does not count as an
    // edit. The caller names the type, as in bind<InkTextField>, so a derived field is handled
    // through that base.
    template<typename Field> void bind(Field* field)
    {
        field->setText(m_text);
        m_fields.push_back([field](const QString& text) { field->setText(text); });
        connect(field, &Field::textChanged, this, [this](const QString& text) {
            m_text = text;
            // The field that was edited is in the list too, and each setText may raise textChanged
            // again. The chain ends only if a field stays silent when given the text it already
            // shows, which a new Field type must observe.
            for (const auto& show : m_fields)
                show(text);
        });
    }

private:
    QString m_text;
    // Type-erased so that single-line fields and the editor can share one list. Each entry holds a
    // plain pointer, so a bound field must live as long as edits can reach this object.
    std::vector<std::function<void(const QString&)>> m_fields;
};

// A shortcut field with the capture's refusal beside it when the refusal is its kind's.
class ShortcutRow : public QWidget
{
public:
    ShortcutRow(input::ShortcutKind kind, input::ShortcutCapture& capture, QWidget* parent)
        : QWidget(parent)
        , m_message(new PaletteText(
              QString(), {.size = kShortcutMessageSize, .colour = palette::kInkSecondary}, this))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(FieldGallery::kFieldSpacing);
        row->addWidget(new ShortcutField(kind, ShortcutField::Size::regular, capture, this));
        row->addWidget(m_message);
        row->addStretch(1);
        m_changes = capture.observe([this, kind, &capture] {
            // Runs for each notification and also clears: when the error is of kind toggle, the
            // toggle row shows its text and the talk and pasteLast rows go blank. The capture is
            // held by reference and must outlive the observation.
            const auto& error = capture.error();
            m_message->setText(error && error->kind == kind ? error->text : QString());
        });
    }

private:
    PaletteText* m_message;
    NotificationObservation m_changes;
};

} // namespace

FieldGallery::FieldGallery(input::ShortcutCapture& capture, QWidget* parent)
    : QWidget(parent)
{
    auto* empty = new SharedText(QString(), this);
    auto* filled = new SharedText(QStringLiteral("Kubernetes"), this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    page->setSpacing(kSpacing);
    for (const State& state : kStates) {
        auto* block = new QWidget(this);
        // Set once on the block instead of on each field, so one state covers everything built
        // inside it.
        setFieldPreview(*block, state.preview);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kRowSpacing);
        column->addWidget(new PaletteText(
            QString::fromLatin1(state.name),
            {.size = kStateNameSize, .weight = QFont::DemiBold, .colour = palette::kInkTertiary},
            block));

        auto* adds = new QHBoxLayout;
        adds->setSpacing(kFieldSpacing);
        for (SharedText* text : {empty, filled}) {
            auto* field = new DictionaryAddField(block);
            text->bind<InkTextField>(field);
            adds->addWidget(field, 0, Qt::AlignTop);
        }
        column->addLayout(adds);

        auto* others = new QHBoxLayout;
        others->setSpacing(kFieldSpacing);
        for (SharedText* text : {empty, filled}) {
            auto* search = new SearchField(L(QStringLiteral("main.home.search")), block);
            search->setFixedWidth(kSearchWidth);
            text->bind<InkTextField>(search);
            others->addWidget(search, 0, Qt::AlignTop);
        }
        auto* contact = new InkTextField({.placeholder = L(QStringLiteral("fb.contactPlaceholder")),
                                          .size = kContactSize,
                                          .height = kContactHeight,
                                          .radius = kContactRadius},
                                         block);
        // The contact field exists only in its empty form. With it the empty text serves 3 * 3
        // fields and the editor, ten in all, and the filled text 3 * 2 = 6.
        empty->bind<InkTextField>(contact);
        others->addWidget(contact, 0, Qt::AlignTop);
        column->addLayout(others);
        page->addWidget(block);
    }

    auto* editor = new InkTextEditor(L(QStringLiteral("fb.messagePlaceholder")), kEditorSize,
                                     kEditorRadius, this);
    // kEditorHeight leaves out the outset, which is added once for the top and once for the
    // bottom.
    editor->setFixedHeight(kEditorHeight + 2 * FieldChrome::kOutset);
    setFieldPreview(*editor, FieldPreview{.hover = false, .focused = true});
    empty->bind<InkTextEditor>(editor);
    // Beside the editor, the shortcut fields and the accent buttons: all of it within the
    // preview's window.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kSpacing);
    bottom->addWidget(editor, 1, Qt::AlignTop);
    auto* extras = new QVBoxLayout;
    extras->setSpacing(kRowSpacing);
    for (const input::ShortcutKind kind :
         {input::ShortcutKind::talk, input::ShortcutKind::toggle, input::ShortcutKind::pasteLast})
        extras->addWidget(new ShortcutRow(kind, capture, this));
    // The accent buttons: each size, the sparkle, and one that cannot be used.
    auto* brands = new QHBoxLayout;
    brands->setSpacing(kFieldSpacing);
    const QString signIn = L(QStringLiteral("account.signIn"));
    // These buttons are created without a parent. They become children of the gallery when
    // page->addLayout(bottom) below brings the nested layouts under the page's own.
    brands->addWidget(new BrandButton(signIn, BrandButton::Size::small));
    brands->addWidget(new BrandButton(signIn, BrandButton::Size::regular));
    brands->addWidget(new BrandButton(signIn, BrandButton::Size::large, BrandButton::Width::natural,
                                      BrandButton::Glyph::sparkle));
    auto* disabled = new BrandButton(signIn, BrandButton::Size::regular);
    disabled->setEnabled(false);
    brands->addWidget(disabled);
    brands->addStretch();
    extras->addLayout(brands);
    bottom->addLayout(extras);
    page->addLayout(bottom);
    page->addStretch(1);
    takeForeground();
}

void FieldGallery::takeForeground()
{
    const QColor ink = palette::kInk.in(*this);
    // This comparison ends a loop: setPalette raises another PaletteChange, changeEvent calls back
    // here, and the second pass finds the ink in place and returns. Here palette:: names the
    // namespace and palette() the widget's own palette.
    if (palette().color(QPalette::WindowText) == ink)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ink);
    colours.setColor(QPalette::Text, ink);
    setPalette(colours);
}

void FieldGallery::changeEvent(QEvent* event)
{
    // The foreground follows the appearance the window takes.
    if (event->type() == QEvent::PaletteChange)
        takeForeground();
    QWidget::changeEvent(event);
}

void FieldGallery::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), palette::kCanvas.in(*this));
}

} // namespace quillon::ui
