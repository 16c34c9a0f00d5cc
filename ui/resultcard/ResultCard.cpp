#include "ui/resultcard/ResultCard.h"

#include "ui/resultcard/ResultCardView.h"

#include <QPointer>

namespace quillon::ui {

namespace {

class HostedCard : public HostedResultCard
{
public:
    HostedCard(std::shared_ptr<ResultDraft> draft, ResultCardView* view)
        : m_draft(std::move(draft))
        , m_view(view)
    {
    }
    ~HostedCard() override
    {
        // A card nobody hosted is still ours.
        if (m_view && !m_view->parent())
            delete m_view.data();
    }
    QWidget* widget() override { return m_view; }
    ResultDraft& draft() override { return *m_draft; }

private:
    std::shared_ptr<ResultDraft> m_draft;
    QPointer<ResultCardView> m_view;
};

} // namespace

std::unique_ptr<HostedResultCard> makeResultCard(const QString& text, const QString& sessionFolder,
                                                 ResultCardHost host, ResultCardOptions options)
{
    auto draft = std::make_shared<ResultDraft>(text, sessionFolder);
    if (draft->units().empty() && options.whenEmpty == ResultCardOptions::WhenEmpty::noCard)
        return nullptr;
    auto* view = new ResultCardView(draft, std::move(host), options);
    return std::make_unique<HostedCard>(std::move(draft), view);
}

} // namespace quillon::ui
