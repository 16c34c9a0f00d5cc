/*
 * Reduces an event's properties to the ones its type may carry. telemetryProps picks the key list
 * and the masking by type, keep copies the listed top-level members into a new object, and masked
 * rewrites the texts inside them. The lists are allow lists: an unlisted key is dropped without a
 * report, and an unlisted type yields no value at all.
 */
#include "services/TelemetryPrivacy.h"

#include "services/RecordingDiag.h"

#include <QSet>

namespace quillon {

namespace {

// The keys of a dictation's diagnostics, by the component that writes them.
const QSet<QString>& diagnosticsKeys()
{
    // A new diagnostics key has to be added here, or it is silently left out of "recording" and
    // "error" events. Only top-level keys are compared with this set.
    static const QSet<QString> keys{
        // the collector itself
        "stages_ms", "elapsed_ms", "points", "words", "polish_error",
        // the dictation controller
        "transcriber", "polish", "paste", "target", "keydown_to_t0_ms", "keydown_to_audio_ms",
        "restored", "nothing", "transcribe_failed", "paste_claim", "paste_claim_wait_ms",
        "screenshots", "focus_moved", "process_error",
        // post-processing
        "cloud_block", "cloud_error", "local_error", "stt_tokens", "stt_conf_tokens",
        "stt_unsure_chars", "duration_s", "transcribe_error", "screen_ctx_source",
        "screen_ctx_reason", "screen_ctx_read_ms", "screen_ctx_terms", "screen_ctx_sent",
        "config_wait_ms", "backstop_swaps",
        // polish and its request
        "polish_breaks", "polish_req_ms", "polish_conn_reused", "polish_connect_ms",
        "polish_req_status", "polish_req_failed",
        // accessibility reading
        "paste_placeholder_walk", "paste_placeholder_walk_ms", "paste_placeholder_only",
        // paste delivery
        "paste_mods", "paste_mods_wait_ms", "paste_mods_left", "paste_mods_hid",
        "paste_mods_session", "paste_focus_app", "paste_top_window", "paste_owned",
        // focus decision
        "focus_state", "focus_action", "focus_reason", "focus_first", "focus_role",
        "focus_fallback", "focus_blind", "focus_wait_ms", "focus_app_kind", "focus_app_category",
        "focus_secure_input",
        // paste check
        "paste_check", "paste_check_ms", "paste_read_ms", "paste_read_before_ms",
        "paste_read_types", "paste_read_ignored", "paste_field", "paste_clipboard_replaced"};
    return keys;
}

// Recurses so that texts nested in lists and objects are masked too: in ["a", {"b": "c"}] both "a"
// and "c" pass through maskErrorText, while the member name "b" stays. Numbers, booleans and null
// are returned unchanged.
JsonValue masked(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::String:
        return maskErrorText(value.toString());
    case JsonValue::Type::Array: {
        JsonArray items;
        for (const JsonValue& item : value.toArray())
            items.push_back(masked(item));
        return items;
    }
    case JsonValue::Type::Object: {
        JsonObject members;
        for (const JsonMember& member : value.toObject().members())
            members.insert(member.key, masked(member.value));
        return members;
    }
    default:
        return value;
    }
}

// Keeps a member when either set names its key, so a type can add keys without copying the shared
// set. A listed key that the event lacks is not filled in.
JsonObject keep(const JsonObject& props, const QSet<QString>& allowed, const QSet<QString>& extra,
                bool maskTexts)
{
    JsonObject kept;
    for (const JsonMember& member : props.members()) {
        if (allowed.contains(member.key) || extra.contains(member.key))
            kept.insert(member.key, maskTexts ? masked(member.value) : member.value);
    }
    return kept;
}

} // namespace

std::optional<JsonObject> telemetryProps(const QString& type, const JsonObject& props)
{
    if (type == u"recording")
        return keep(props, diagnosticsKeys(), {}, true);
    // An "error" event may carry the diagnostics plus its own two keys: from "where", "words" and
    // "foo" it keeps the first two.
    if (type == u"error")
        return keep(props, diagnosticsKeys(), {"where", "code"}, true);
    // startTelemetry fills these from the system name, the interface language and the build
    // architecture; they go out unmasked.
    if (type == u"app_launch")
        return keep(props, {"os", "locale", "arch"}, {}, false);
    // The reporter has already cut the report and shown the home folder as "~".
    if (type == u"crash" || type == u"hang")
        return keep(props, {"payload"}, {}, false);
    // No value rather than an empty object: trackEvent would still queue an empty object, as an
    // event without properties.
    return std::nullopt;
}

} // namespace quillon
