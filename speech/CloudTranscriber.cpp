/*
 * Runs one streaming transcription: it fetches a credential, opens the provider's socket, sends
 * audio as it comes, gathers the replies and hands over sorted segments when finish() is awaited.
 * Audio, replies and timers are handled on m_queue, so the session's members need no lock among
 * themselves; publish() copies what callers may read into m_published under one. Audio pushed
 * before the provider is ready stays in m_audio, because flush() sends nothing until m_connected
 * is set. A session ends through m_gotFinal or m_failure, and whichever is set first normally
 * settles the wait that finish() is suspended on.
 */
#include "speech/CloudTranscriber.h"

#include "core/Clock.h"
#include "platform/Defaults.h"
#include "services/UrlError.h"
#include "speech/CloudMessages.h"
#include "speech/CloudSessionHooks.h"
#include "speech/CloudSocket.h"
#include "speech/DebugLine.h"
#include "vocabulary/Vocabulary.h"

#include <algorithm>

namespace quillon {

namespace {

constexpr double kKeepAliveSeconds = 10;
// The Soniox configuration waits for the key-down screen read until this long after key-down.
constexpr double kScreenReadWaitSeconds = 0.7;
// An ElevenLabs final commit resumes the finish this much later.
constexpr double kElevenLabsFinalDelaySeconds = 0.08;

// The "cloudSkipSilence" setting: a stored boolean; absent or of another kind counts as true.
bool skipSilenceSetting()
{
    const QVariant stored = platform::settings()->object(QStringLiteral("cloudSkipSilence"));
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

// The fallback for a refused send when the socket itself has recorded no reason for ending.
UrlError unsentMessage()
{
    return UrlError(UrlError::networkConnectionLost, QStringLiteral("a message could not be sent"));
}

// The session's failure for a credential that did not come. A request that got no reply fails
// the session as the socket's network failures do, with the transport's UrlError.
CloudError sessionFailure(const CredentialFailure& failure)
{
    // A transport error is unwrapped to a plain UrlError so that named() can recognise it as a
    // broken transfer; inside a Backend::Failure it would pass there unchanged.
    if (const auto* backend = std::get_if<Backend::Failure>(&failure)) {
        if (backend->urlError())
            return *backend->urlError();
        return *backend;
    }
    return std::get<CloudFailure>(failure);
}

} // namespace

// The session has to be owned by a shared_ptr: start(), pushAndCheck() and finish() call
// shared_from_this(), and queued work refers to the session through weak().
std::shared_ptr<CloudTranscriber> CloudTranscriber::create(double t0)
{
    return std::shared_ptr<CloudTranscriber>(new CloudTranscriber(t0));
}

CloudTranscriber::CloudTranscriber(double t0)
    : m_t0(t0)
{
}

CloudTranscriber::~CloudTranscriber()
{
    // The socket belongs to the queue's thread: it goes there, ahead of the queue's own end.
    if (m_socket && !m_socket->onOwnThread()) {
        // The shared_ptr around the unique_ptr makes the lambda copyable, which capturing the
        // unique_ptr itself would not. The lambda must not capture `this`, since the session is
        // gone by the time it runs.
        auto socket = std::make_shared<std::unique_ptr<CloudSocket>>(std::move(m_socket));
        m_queue.post([socket] { socket->reset(); });
    }
}

// Queued work does not keep the session alive: if the last owner lets go first, the work is
// dropped. Once the lock succeeds, the local shared_ptr holds the session until the work returns.
void CloudTranscriber::onQueue(std::function<void(CloudTranscriber&)> work)
{
    m_queue.post([self = weak(), work = std::move(work)] {
        if (auto session = self.lock())
            work(*session);
    });
}

// ---- start and connect ----

void CloudTranscriber::start()
{
    // The coroutine's own shared_ptr keeps the session alive while the credential is fetched, even
    // if the caller drops it meanwhile.
    spawn(pool(), connect(shared_from_this()));
}

Task<void> CloudTranscriber::connect(std::shared_ptr<CloudTranscriber> self)
{
    const CredentialResult credential = co_await fetchSpeechCredential(self->m_recordingId);
    // The members below belong to the queue, so the hop comes before the first of them is touched.
    // The recording id is read ahead of it and therefore has to be set before start().
    co_await on(self->m_queue);
    if (!credential) {
        self->fail(sessionFailure(credential.error()));
        co_return;
    }
    if (credential->maxSeconds)
        self->m_maxSeconds = int(std::clamp<std::int64_t>(*credential->maxSeconds, 0, INT32_MAX));
    self->openSocket(*credential);
    self->publish();
}

void CloudTranscriber::openSocket(const SpeechCredential& credential)
{
    // finish() or cancel() may have run while the credential was on its way. Their closeSocket()
    // found no socket then, so one opened now would not be closed by them.
    if (m_stopped)
        return;
    const bool soniox = credential.provider == CloudProvider::soniox;
    const QUrl host = realtimeHost(credential.provider);
    const QNetworkRequest request =
        soniox ? sonioxRequest(host, credential.token)
               : QNetworkRequest(elevenLabsAddress(
                     host, {.model = credential.model,
                            .token = credential.token,
                            .spokenLanguages = platform::settings()
                                                   ->stringArray(QStringLiteral("spokenLanguages"))
                                                   .value_or(QStringList())}));
    // Each socket gets its own number. The callbacks carry it along, and the handlers drop an
    // event whose number is no longer m_generation.
    const int generation = ++m_generation;
    m_provider = credential.provider;
    m_modelID = credential.model;
    // A live Soniox session streams everything; ElevenLabs and every replay skip silence.
    m_audio.setSkipSilence(soniox ? m_isReplay : skipSilenceSetting());
    // The socket's events go to the queue; they hold the session weakly, as the socket lives on
    // after a session its owner let go of until the queue has closed it.
    const auto post = [self = weak()](std::function<void(CloudTranscriber&)> work) {
        if (auto session = self.lock())
            session->onQueue(std::move(work));
    };
    m_socket = std::make_unique<CloudSocket>(
        request, CloudSocket::Events{.opened =
                                         [post, generation] {
                                             post([generation](CloudTranscriber& session) {
                                                 session.handleOpen(generation);
                                             });
                                         },
                                     .text =
                                         [post, generation](const QString& text) {
                                             post([generation, text](CloudTranscriber& session) {
                                                 session.handleText(generation, text);
                                             });
                                         },
                                     .unreadable =
                                         [post, generation] {
                                             post([generation](CloudTranscriber& session) {
                                                 session.noteUnreadable(generation);
                                             });
                                         },
                                     .ended =
                                         [post](const UrlError& error) {
                                             post([error](CloudTranscriber& session) {
                                                 // The provider may close the socket once it has
                                                 // given its final answer; that is a normal end and
                                                 // must not turn a finished session into a failed
                                                 // one.
                                                 if (!session.m_gotFinal)
                                                     session.fail(error);
                                             });
                                         }});
    scheduleKeepAlive(generation);
}

void CloudTranscriber::handleOpen(int generation)
{
    const bool current = generation == m_generation;
    debugLine(QStringLiteral("[cloud] open ") + providerName(m_provider) +
              (current ? QStringLiteral(" true") : QStringLiteral(" false")));
    // ElevenLabs is connected by its "session_started" reply.
    if (m_provider != CloudProvider::soniox || !current)
        return;
    // The wait for the screen read runs on the pool, so the queue goes on taking audio meanwhile.
    // The time of opening is taken here for m_configWaitMs to cover that whole wait.
    spawn(pool(), configureSoniox(weak(), generation, m_screenContext, currentClock().uptime()));
}

Task<std::optional<ScreenContext::Read>>
CloudTranscriber::awaitScreenContext(std::shared_ptr<const ScreenContextRead> read)
{
    if (!read)
        co_return std::nullopt;
    // The deadline counts from key-down, not from the opening of the socket: with key-down at
    // 100.0 it is 100.7, so a socket that opens at 100.5 leaves the read 0.2 s.
    co_return co_await read->value(read->keyDown() + kScreenReadWaitSeconds);
}

Task<void> CloudTranscriber::configureSoniox(std::weak_ptr<CloudTranscriber> self, int generation,
                                             std::shared_ptr<const ScreenContextRead> read,
                                             double openedAt)
{
    const std::optional<ScreenContext::Read> value = co_await awaitScreenContext(std::move(read));
    // The session is locked only after the wait, so a slow screen read does not prolong its life.
    // The strong pointer then has to outlast the hop and the call below.
    const std::shared_ptr<CloudTranscriber> session = self.lock();
    if (!session)
        co_return;
    co_await on(session->m_queue);
    session->sendSonioxConfig(generation, value, openedAt);
}

void CloudTranscriber::sendSonioxConfig(int generation,
                                        const std::optional<ScreenContext::Read>& read,
                                        double openedAt)
{
    // Much can change during the wait for the screen read: the session may have been stopped, have
    // failed or have moved to another socket. No configuration may go out then.
    if (generation != m_generation || m_stopped || m_failure || !m_socket)
        return;
    const QStringList vocabulary = Vocabulary::terms();
    const QStringList screen = read && read->source != u"none" ? read->terms : QStringList();
    const JsonObject configuration =
        sonioxConfiguration(m_modelID, ScreenContext::mergeTerms(vocabulary, screen),
                            CloudSessionHooks::current().sonioxOverrides);
    m_screenTermsSent = quillon::screenTermsSent(configuration, vocabulary.size(), screen);
    m_configWaitMs = int((currentClock().uptime() - openedAt) * 1000);
    debugLine(QStringLiteral("[cloud] config after %1ms, screen terms %2")
                  .arg(*m_configWaitMs)
                  .arg(m_screenTermsSent));
    // The order matters: the configuration has to be the first message Soniox gets. Setting
    // m_connected earlier would let flush() or a keep-alive go ahead of it. The flush then sends
    // the audio gathered so far, as the final one if finish() has already begun.
    sendText(writeJson(configuration));
    m_connected = true;
    flush(m_committed);
    publish();
}

// ---- replies ----

void CloudTranscriber::handleText(int generation, const QString& text)
{
    if (generation != m_generation)
        return;
    // A text that is no JSON object does not fail the session. It is only counted, and named()
    // uses the count if the session fails later.
    const std::optional<JsonObject> reply = replyObject(text);
    if (!reply) {
        noteUnreadable(generation);
        return;
    }
    if (m_provider == CloudProvider::soniox)
        handleSoniox(*reply);
    else
        handleElevenLabs(*reply);
    publish();
}

void CloudTranscriber::noteUnreadable(int generation)
{
    if (generation == m_generation)
        ++m_unreadableReplies;
}

// Rewrites the failure only when unreadable replies came before it and it is a broken transfer or
// a timeout. Two unreadable replies followed by a timeout become a badServerResponse whose text
// starts with "2 replies of the provider could not be read". Other errors, such as a message from
// the provider itself, keep their own meaning.
CloudError CloudTranscriber::named(CloudError error) const
{
    if (m_unreadableReplies == 0)
        return error;
    // A service that answered with what could not be read, then broke off or never finished,
    // did not fail to be reached: it said something unreadable.
    const auto* transfer = std::get_if<UrlError>(&error);
    const auto* cloud = std::get_if<CloudFailure>(&error);
    const bool brokeOff =
        transfer && (classifyTransfer(transfer->code()) == TransferFailure::serviceUnreachable ||
                     classifyTransfer(transfer->code()) == TransferFailure::timedOut);
    const bool neverFinished = cloud && cloud->kind() == CloudFailure::Kind::timeout;
    if (!brokeOff && !neverFinished)
        return error;
    return UrlError(UrlError::badServerResponse,
                    QStringLiteral("%1 replies of the provider could not be read, then: %2")
                        .arg(m_unreadableReplies)
                        .arg(cloudErrorText(error)));
}

void CloudTranscriber::handleElevenLabs(const JsonObject& reply)
{
    const ElevenLabsReply read = readElevenLabsReply(reply);
    switch (read.kind) {
    case ElevenLabsReply::Kind::sessionStarted:
        m_connected = true;
        flush(m_committed);
        break;
    case ElevenLabsReply::Kind::committed:
        // The assembly needs the timeline as it stands now, before it reads the reply, because its
        // anchors are what turn stream times into session times.
        m_assembly.timeline() = m_audio.timeline();
        m_assembly.ingestReply(reply);
        // Commits that arrive before the session's own commit was sent just add their segments.
        // The first one after it is final: m_gotFinal keeps a second from scheduling another
        // resume, while its words are still taken in if it arrives during the delay.
        if (m_audio.sentCommit() && !m_gotFinal) {
            m_gotFinal = true;
            m_queue.postAfter(Seconds(kElevenLabsFinalDelaySeconds), [self = weak()] {
                if (auto session = self.lock())
                    session->resumeFinish();
            });
        }
        break;
    case ElevenLabsReply::Kind::error:
        fail(CloudFailure::server(QStringLiteral("ElevenLabs"), read.message));
        break;
    case ElevenLabsReply::Kind::insufficientAudio:
        // After the session's commit this means that no further words will come, so the finish
        // goes on at once with what has been assembled. Before the commit it has no effect.
        if (m_audio.sentCommit() && !m_gotFinal) {
            m_gotFinal = true;
            resumeFinish();
        }
        break;
    case ElevenLabsReply::Kind::ignored:
        break;
    }
}

void CloudTranscriber::handleSoniox(const JsonObject& reply)
{
    const SonioxReply read = readSonioxReply(reply);
    if (read.error) {
        fail(CloudFailure::server(QStringLiteral("Soniox"), *read.error));
        return;
    }
    const bool keepTokens = CloudSessionHooks::current().keepFinalTokens;
    for (const JsonObject& token : read.finalTokens) {
        if (keepTokens)
            m_debugFinal.emplace_back(token);
        const QString text = token.value("text").toString();
        // Soniox tokens pile up in m_soniox and are assembled in one go when this marker arrives.
        // Markers are left out of m_soniox, as their text is not speech.
        if (text == QLatin1String(kSonioxFinalMarker)) {
            // Only the marker that answers the finalize request ends the session.
            if (m_audio.sentCommit() && !m_gotFinal) {
                m_gotFinal = true;
                m_assembly.timeline() = m_audio.timeline();
                m_assembly.assembleSonioxFinal(m_soniox);
                resumeFinish();
            }
            continue;
        }
        if (text == QLatin1String(kSonioxEndMarker))
            continue;
        m_soniox.emplace_back(token);
    }
}

// ---- audio ----

void CloudTranscriber::push(QByteArray samples, double time)
{
    // The caller neither waits nor learns of a failure here; pushAndCheck() is the variant that
    // reports one.
    onQueue([samples = std::move(samples), time](CloudTranscriber& session) {
        session.ingest(samples, time);
    });
}

Task<bool> CloudTranscriber::pushAndCheck(QByteArray samples, double time)
{
    // The coroutine would otherwise hold just a raw `this`, so this pointer keeps the session
    // alive across both hops. The caller's executor has to be noted before the first hop, after
    // which current() would name another one.
    const auto self = shared_from_this();
    Executor& caller = Executor::current();
    co_await on(m_queue);
    ingest(samples, time);
    // Read while still on the queue, since m_failure must not be touched from the caller's thread.
    const bool failed = bool(m_failure);
    co_await on(caller);
    co_return failed;
}

void CloudTranscriber::ingest(const QByteArray& samples, double time)
{
    m_audio.ingest(samples, time);
    flush(false);
    publish();
}

void CloudTranscriber::flush(bool final)
{
    // Returning before m_audio.flush() leaves the audio where it is; taking chunks out with
    // nowhere to send them would lose them.
    if (!m_connected || !m_socket)
        return;
    const CloudAudioPath::Flush chunks = m_audio.flush(final);
    for (const AudioChunk& chunk : chunks.chunks)
        send(chunk);
    // m_audio asks for another pass through `again`. The flag keeps a single rerun pending however
    // often flush() is called, and is cleared before the rerun so that it can schedule the next
    // one. The rerun reads m_committed when it fires, so one scheduled before finish() began still
    // becomes a final flush.
    if (chunks.again && !m_flushScheduled) {
        m_flushScheduled = true;
        m_queue.postAfter(Seconds(CloudAudioPath::kFlushRerunSeconds), [self = weak()] {
            if (auto session = self.lock()) {
                session->m_flushScheduled = false;
                session->flush(session->m_committed);
            }
        });
    }
}

void CloudTranscriber::send(const AudioChunk& chunk)
{
    // ElevenLabs takes the commit inside the audio message. Soniox takes bare binary audio, with
    // the commit as a separate text after it, so a failed binary send returns before that text.
    if (m_provider == CloudProvider::elevenlabs) {
        sendText(elevenLabsAudioMessage(chunk.bytes, chunk.commit));
        return;
    }
    if (!m_socket->sendBinary(chunk.bytes)) {
        fail(m_socket->endReason().value_or(unsentMessage()));
        return;
    }
    if (chunk.commit)
        sendText(kSonioxFinalize);
}

void CloudTranscriber::sendText(const QByteArray& utf8)
{
    if (!m_socket->sendText(utf8))
        fail(m_socket->endReason().value_or(unsentMessage()));
}

void CloudTranscriber::scheduleKeepAlive(int generation)
{
    m_queue.postAfter(Seconds(kKeepAliveSeconds), [self = weak(), generation] {
        if (auto session = self.lock())
            session->keepAlive(generation);
    });
}

void CloudTranscriber::keepAlive(int generation)
{
    // Any of these conditions ends the chain for good, since the next call is scheduled only at
    // the bottom.
    if (generation != m_generation || m_gotFinal || m_failure || !m_socket || m_stopped)
        return;
    if (m_provider == CloudProvider::elevenlabs)
        m_socket->ping();
    else if (m_connected)
        sendText(kSonioxKeepAlive);
    scheduleKeepAlive(generation);
}

// ---- finishing ----

Task<std::optional<TranscriptOutput>> CloudTranscriber::finish(double timeout)
{
    const auto self = shared_from_this();
    Executor& caller = Executor::current();
    const auto wait = std::make_shared<SharedResult<void>>();
    co_await on(m_queue);
    // The wait must be in place before beginFinish(), which may settle it at once through
    // resumeFinish().
    m_finishWait = wait;
    beginFinish(timeout);
    co_await wait->wait();
    // stop() may record a failure of its own, so publish() has to follow it; a caller that gets no
    // transcript can then read the reason from failure().
    std::optional<TranscriptOutput> result = stop();
    publish();
    co_await on(caller);
    co_return result;
}

void CloudTranscriber::beginFinish(double timeout)
{
    // There is nothing to wait for when the session has failed, or when it has neither a socket
    // nor any audio. Audio without a socket does wait, as the credential may still arrive within
    // the timeout.
    if (m_failure || (!m_socket && !m_audio.firstAudioT())) {
        resumeFinish();
        return;
    }
    m_committed = true;
    // Not connected yet: the connection's flush is the final one, as it reads `committed`.
    if (m_connected)
        flush(true);
    m_queue.postAfter(Seconds(timeout), [self = weak()] {
        if (auto session = self.lock())
            session->finishTimedOut();
    });
}

void CloudTranscriber::finishTimedOut()
{
    // The timer is not withdrawn when the finish resumes early, so a late one finds the wait
    // settled and does nothing.
    if (!m_finishWait || m_finishWait->isSettled())
        return;
    // The failure is set here and not through fail(), which returns without resuming once
    // m_gotFinal is set; the timeout has to end the wait in any case.
    if (!m_failure)
        m_failure = named(CloudFailure::timeout());
    resumeFinish();
}

void CloudTranscriber::resumeFinish()
{
    // A failure before finish() finds no wait to settle; beginFinish() sees m_failure later and
    // resumes then.
    if (m_finishWait)
        m_finishWait->succeed();
}

void CloudTranscriber::fail(CloudError error)
{
    // The first failure is the one kept: a refused send is often followed by more of them. After
    // the final answer no error counts any more.
    if (m_failure || m_gotFinal)
        return;
    m_failure = named(std::move(error));
    debugLine(QStringLiteral("[cloud] failed: ") + describeCloudError(m_failure));
    // Published before the finish resumes, so the reason is readable by the time the caller wakes.
    publish();
    resumeFinish();
}

std::optional<TranscriptOutput> CloudTranscriber::stop()
{
    // Keeps a credential, a configuration or a keep-alive that is still pending from acting on the
    // ended session.
    m_stopped = true;
    closeSocket();
    if (m_failure)
        return std::nullopt;
    std::vector<SpeechSegment> segments = m_assembly.segments();
    // A live result without a word for speech that was there is no result: the replay or the
    // device can still find the words.
    if (segments.empty() && !m_isReplay && m_audio.heardSpeech()) {
        m_failure = CloudFailure::noWords();
        return std::nullopt;
    }
    // Segments with equal starts keep the order in which they were assembled; a plain sort could
    // swap them.
    std::stable_sort(
        segments.begin(), segments.end(),
        [](const SpeechSegment& a, const SpeechSegment& b) { return a.start < b.start; });
    TranscriptOutput output;
    output.language = m_assembly.language();
    output.model = QStringLiteral("cloud-") + providerCode(m_provider);
    output.segments = std::move(segments);
    return output;
}

void CloudTranscriber::cancel()
{
    onQueue([](CloudTranscriber& session) {
        // The flag covers a cancel that comes before the socket exists: openSocket() then returns
        // without opening one.
        session.m_stopped = true;
        session.closeSocket();
    });
}

void CloudTranscriber::closeSocket()
{
    // The socket is closed but not destroyed, so a late call through m_socket still finds an
    // object, which refuses the send.
    if (m_socket)
        m_socket->close();
}

// ---- accessors ----

void CloudTranscriber::publish()
{
    // The lock guards m_published alone, which callers read from other threads. A change to the
    // members is invisible to the accessors until this runs.
    std::lock_guard guard(m_publishedLock);
    m_published.maxSeconds = m_maxSeconds;
    m_published.provider = m_provider;
    m_published.counts = m_assembly.counts();
    m_published.failure = m_failure;
    m_published.sentSeconds = m_audio.sentSeconds();
    m_published.screenTermsSent = m_screenTermsSent;
    m_published.configWaitMs = m_configWaitMs;
    // m_debugFinal only ever grows, so an equal size means equal content, and the whole array is
    // not copied again for every chunk of audio.
    if (m_published.debugFinal.size() != m_debugFinal.size())
        m_published.debugFinal = m_debugFinal;
}

std::optional<int> CloudTranscriber::maxSeconds() const
{
    // Like the accessors below, this gives the state as of the last publish(). Audio sent by a
    // delayed flush, for example, shows in sentSeconds() only after the next one.
    return readPublished(&Published::maxSeconds);
}

CloudProvider CloudTranscriber::provider() const
{
    return readPublished(&Published::provider);
}

ConfidenceCounts CloudTranscriber::confidenceCounts() const
{
    return readPublished(&Published::counts);
}

std::optional<CloudError> CloudTranscriber::failure() const
{
    return readPublished(&Published::failure);
}

double CloudTranscriber::sentSeconds() const
{
    return readPublished(&Published::sentSeconds);
}

int CloudTranscriber::screenTermsSent() const
{
    return readPublished(&Published::screenTermsSent);
}

std::optional<int> CloudTranscriber::configWaitMs() const
{
    return readPublished(&Published::configWaitMs);
}

JsonArray CloudTranscriber::debugFinal() const
{
    // Stays empty unless the keepFinalTokens hook was set while the tokens arrived.
    return readPublished(&Published::debugFinal);
}

std::vector<SpeechSegment> CloudTranscriber::segmentsFromSonioxTokens(const JsonArray& tokens)
{
    // A session without audio: no anchors, so the stream times stay as they are.
    CloudAssembly assembly;
    // handleSoniox() makes the same call with the marker tokens already taken out.
    assembly.assembleSonioxFinal(tokens);
    return assembly.segments();
}

} // namespace quillon
