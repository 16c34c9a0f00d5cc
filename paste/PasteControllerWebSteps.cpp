// A web site's image sequence: the focused field is looked at before the first image, each
// later image goes in only while that field still has the focus, and afterwards the field is
// compared with its first look to learn whether the images landed. The outcome is remembered
// per site and reported, and a miss offers the screenshots instead.
#include "paste/PasteController.h"

#include "accessibility/AX.h"
#include "core/Clock.h"
#include "paste/Clipboard.h"
#include "paste/PasteDomains.h"
#include "paste/PasteTargeting.h"
#include "paste/WebImageMemory.h"
#include "services/L.h"

#include <QUrl>

#include <array>

namespace quillon {

namespace {

// Each check this long after the previous one (the first after the sequence's end).
constexpr std::array<Seconds, 3> kCheckDelays{Seconds(1.5), Seconds(2.0), Seconds(3.0)};

std::optional<QString> focusedHost()
{
    const std::optional<QUrl> url = AX::focusedWebAreaURL();
    if (!url || url->host().isEmpty())
        return std::nullopt;
    return url->host();
}

} // namespace

struct PasteController::WebCheck
{
    AX::WebImageProbe before;
    int verifyID = 0;
    std::optional<QString> host;
    double sequenceAt = 0;
    QStringList files;
};

PasteController::WebVerifyStep PasteController::webVerifyStep(std::optional<bool> changed,
                                                              bool lastCheck)
{
    if (!changed)
        return WebVerifyStep::uncertain;
    if (*changed)
        return WebVerifyStep::landed;
    return lastCheck ? WebVerifyStep::missed : WebVerifyStep::again;
}

void PasteController::webFirstStep(const PasteTarget& target, const std::optional<QString>& host)
{
    m_webHost = host;
    m_webProbe.reset();
    std::weak_ptr<PasteController> weak = weak_from_this();
    probeWebField([weak, target](std::optional<AX::WebImageProbe> probe) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (self->m_mode != Mode::combined() || !self->sameTarget(target.name)) {
            self->abortSteps();
            return;
        }
        // The keystroke's field is the one to fill: a focus that moved, a password field or a
        // single-line field takes no images.
        const bool moved =
            self->m_webFocusAtPaste && (!probe || probe->focus != *self->m_webFocusAtPaste);
        const std::optional<AX::AXElement> focus =
            probe ? std::optional(probe->focus) : std::nullopt;
        if (moved || AX::webStepVerdict(focus, probe) != AX::WebStepVerdict::paste) {
            self->abortSteps();
            self->noteImagesNotPasted();
            return;
        }
        self->m_webProbe = probe;
        self->runStep(target, 1);
    });
}

void PasteController::probeWebField(std::function<void(std::optional<AX::WebImageProbe>)> then)
{
    const int wait = m_readWaitID;
    const int generation = m_contentGen;
    const int verify = m_webVerifyID;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_focusQueue->post([weak, then, wait, generation, verify] {
        const std::optional<AX::WebImageProbe> probe =
            AX::probeWebImageField(AX::WebProbeDepth::full);
        mainExecutor().post([weak, then, wait, generation, verify, probe] {
            const auto self = weak.lock();
            if (!self)
                return;
            if (self->stepsStillCurrent(wait, generation, verify))
                then(probe);
        });
    });
}

bool PasteController::stepsStillCurrent(int readWaitID, int contentGen, int webVerifyID)
{
    if (m_readWaitID == readWaitID && m_contentGen == contentGen && m_webVerifyID == webVerifyID &&
        m_pasteboard.changeCount() == m_changeCount)
        return true;
    if (m_contentGen == contentGen)
        abortSteps();
    return false;
}

void PasteController::verifyWebPaste(const PasteTarget& target)
{
    if (!m_webProbe)
        return;
    auto check = std::make_shared<WebCheck>(WebCheck{.before = *std::exchange(m_webProbe, {}),
                                                     .verifyID = m_webVerifyID,
                                                     .host = m_webHost,
                                                     .sequenceAt = m_webSequenceAt,
                                                     .files = target.files});
    checkWebPaste(std::move(check), 0);
}

void PasteController::checkWebPaste(std::shared_ptr<const WebCheck> check, int index)
{
    std::weak_ptr<PasteController> weak = weak_from_this();
    mainExecutor().postAfter(kCheckDelays.at(std::size_t(index)), [weak, check, index] {
        const auto self = weak.lock();
        if (!self || self->m_webVerifyID != check->verifyID)
            return;
        self->m_focusQueue->post([weak, check, index] {
            const std::optional<AX::WebImageProbe> after =
                AX::probeWebImageField(AX::WebProbeDepth::full);
            const std::optional<QString> host = focusedHost();
            mainExecutor().post([weak, check, index, after, host] {
                const auto self = weak.lock();
                if (!self || self->m_webVerifyID != check->verifyID)
                    return;
                const bool last = index + 1 == int(kCheckDelays.size());
                const WebVerifyStep step =
                    webVerifyStep(AX::compareWebProbes(check->before, after), last);
                if (step == WebVerifyStep::uncertain)
                    return;
                if (step == WebVerifyStep::again) {
                    self->checkWebPaste(check, index + 1);
                    return;
                }
                const bool landed = step == WebVerifyStep::landed;
                if (check->host && host &&
                    shouldRecordOutcome(landed, *check->host, *host, self->m_userInputAt,
                                        check->sequenceAt))
                    self->finishWebCheck(*check, landed);
                if (!landed)
                    self->offerImages(L(QStringLiteral("paste.imagesMissed")), check->files);
            });
        });
    });
}

// Remembers and reports the site's outcome; the web version for the site may change with it.
void PasteController::finishWebCheck(const WebCheck& check, bool landed)
{
    WebImageMemory::record(*check.host, landed, currentClock().wallTime());
    PasteDomains::report(*check.host, landed);
    if (m_focusKey == check.host)
        refreshVariant();
}

} // namespace quillon
