#include "ui/looks/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quillon::ui {
namespace {

constexpr char kFormProperty[] = "quillonAccessibleForm";

enum class Form { heading = 1, whole };

// A static text that has no children, whatever widgets it holds.
class WholeInterface : public QAccessibleWidget
{
public:
    explicit WholeInterface(QWidget* group)
        : QAccessibleWidget(group, QAccessible::StaticText)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

Form formOf(const QObject& object)
{
    return Form(object.property(kFormProperty).toInt());
}

// Asked for every widget before the toolkit's own factory; answers only for the marked ones.
QAccessibleInterface* formedInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (formOf(*object)) {
    case Form::heading:
        return new QAccessibleWidget(widget, QAccessible::Heading);
    case Form::whole:
        return new WholeInterface(widget);
    }
    return nullptr;
}

void give(QWidget& widget, Form form, const QString& text)
{
    static const bool installed = [] {
        QAccessible::installFactory(formedInterface);
        return true;
    }();
    (void)installed;
    widget.setProperty(kFormProperty, int(form));
    // An interface made before (a name set by the widget's own constructor makes one) is of the
    // old form: it goes, and the next question makes the new one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    widget.setAccessibleName(text);
}

} // namespace

void markAsHeading(QWidget& title, const QString& text)
{
    give(title, Form::heading, text);
}

void readAsOne(QWidget& group, const QString& text)
{
    give(group, Form::whole, text);
}

} // namespace quillon::ui
