#include "tests/ui/looks/LookSurfaces.h"

#include "account/Account.h"
#include "ui/AccountBar.h"
#include "ui/FeedbackView.h"
#include "ui/FieldGallery.h"
#include "ui/Icons.h"
#include "ui/MainView.h"
#include "ui/Prefs.h"
#include "ui/SharePreview.h"
#include "ui/UpdateGallery.h"

#include <functional>
#include <utility>
#include <vector>

namespace quillon::test {

namespace {

using Maker = std::function<QWidget*(ui::MainNav&)>;

const std::vector<std::pair<QString, Maker>>& galleries()
{
    static const std::vector<std::pair<QString, Maker>> made{
        {QStringLiteral("fields"), [](ui::MainNav&) { return new ui::FieldGallery; }},
        {QStringLiteral("icons"), [](ui::MainNav&) { return new ui::IconGallery; }},
        {QStringLiteral("feedback"),
         [](ui::MainNav&) { return new ui::FeedbackView(ui::FeedbackModel::make(), [] {}); }},
        {QStringLiteral("updates"), [](ui::MainNav&) { return new ui::UpdateGallery; }},
        {QStringLiteral("menu"),
         [](ui::MainNav& nav) {
             return new ui::AccountMenuPreview(nav, account::Account::shared());
         }},
        {QStringLiteral("share"),
         [](ui::MainNav&) { return new ui::SharePreview(ui::SharePreview::Shows::panel); }},
        {QStringLiteral("cards"),
         [](ui::MainNav&) { return new ui::SharePreview(ui::SharePreview::Shows::cards); }},
    };
    return made;
}

} // namespace

QStringList lookSurfaces()
{
    QStringList names;
    for (const ui::MainPage page : ui::allMainPages())
        names.append(ui::rawValue(page));
    for (const auto& [name, make] : galleries())
        names.append(name);
    return names;
}

std::unique_ptr<QWidget> makeSurface(const QString& name, ui::MainNav& nav)
{
    if (const std::optional<ui::MainPage> page = ui::mainPageFromRawValue(name)) {
        nav.setPage(*page);
        return std::make_unique<ui::MainView>(nav, ui::Prefs::shared());
    }
    for (const auto& [gallery, make] : galleries())
        if (gallery == name)
            return std::unique_ptr<QWidget>(make(nav));
    return nullptr;
}

} // namespace quillon::test
