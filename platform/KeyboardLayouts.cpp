#include "platform/KeyboardLayouts.h"

#include "platform/Facility.h"
#include "platform/linux/X11Errors.h"

#include <X11/Xatom.h>

namespace quillon::platform {

namespace {

constexpr long kRulesNamesLengthLimit = 4096; // in 32-bit units, as XGetWindowProperty counts

enum RulesField { rules, model, layouts, variants, options };

} // namespace

QStringList layoutsOfRulesNames(const QByteArray& rulesNames)
{
    const QList<QByteArray> fields = rulesNames.split('\0');
    if (fields.size() <= layouts)
        return {};
    const QStringList names = QString::fromUtf8(fields.at(layouts)).split(u',');
    const QStringList variantNames = fields.size() > variants
                                         ? QString::fromUtf8(fields.at(variants)).split(u',')
                                         : QStringList();
    QStringList result;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        if (name.isEmpty())
            continue;
        const QString variant = i < variantNames.size() ? variantNames.at(i).trimmed() : QString();
        result.append(variant.isEmpty() ? name : name + u'(' + variant + u')');
    }
    return result;
}

QStringList keyboardLayouts()
{
    if (simulatedDesktop())
        return {};
    Display* display = x11::openDisplay();
    if (!display)
        return {};
    QByteArray value;
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0,
                               kRulesNamesLengthLimit, False, XA_STRING, &type, &format, &count,
                               &remaining, &data) == Success &&
            data) {
            if (type == XA_STRING && format == 8)
                value = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return layoutsOfRulesNames(value);
}

} // namespace quillon::platform
