#include "ui/looks/AccessibleHeading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quillon::ui {
namespace {

constexpr char kHeadingProperty[] = "quillonAccessibleHeading";

// Asked for every widget before the toolkit's own factory; answers only for the marked ones.
QAccessibleInterface* headingInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kHeadingProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
}

} // namespace

void markAsHeading(QWidget& title, const QString& text)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingInterface);
        return true;
    }();
    (void)installed;
    title.setProperty(kHeadingProperty, true);
    // An interface made before (a name set by the title's own constructor makes one) has the
    // old role: it goes, and the next question makes the heading's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&title);
        made && made->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    title.setAccessibleName(text);
}

} // namespace quillon::ui
