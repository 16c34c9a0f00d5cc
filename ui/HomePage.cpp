#include "ui/HomePage.h"

#include "ui/PageLayout.h"

#include <QVBoxLayout>

namespace quillon::ui {

HomePage::HomePage(MainNav& nav, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
{
    setObjectName(QStringLiteral("page.home"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScroll(title(MainPage::home), std::nullopt,
                                     PageScroll::kSettingsMaxWidth, nullptr, new QWidget, this));
}

} // namespace quillon::ui
