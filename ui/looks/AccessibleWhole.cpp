#include "ui/looks/AccessibleWhole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quillon::ui {
namespace {

constexpr char kWholeProperty[] = "quillonAccessibleWhole";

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

// Asked for every widget before the toolkit's own factory; answers only for the marked ones.
QAccessibleInterface* wholeInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kWholeProperty).toBool())
        return nullptr;
    return new WholeInterface(static_cast<QWidget*>(object));
}

} // namespace

void readAsOne(QWidget& group, const QString& text)
{
    static const bool installed = [] {
        QAccessible::installFactory(wholeInterface);
        return true;
    }();
    (void)installed;
    group.setProperty(kWholeProperty, true);
    // An interface made before would list the children: it goes, and the next question makes
    // the whole's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&group);
        made && !dynamic_cast<WholeInterface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    group.setAccessibleName(text);
}

} // namespace quillon::ui
