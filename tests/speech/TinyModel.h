#pragma once
// The engine's synthetic "tiny-80" model (random weights, Whisper's layout) and its speaking
// form (whisper::kSpokenPhrase in every window), each written once per test run, and espeak-ng
// speech made at test time.

#include <QString>

#include <vector>

namespace quillon::testing {

const QString& tinyModelFolder();
const QString& speakingTinyModelFolder();

// 16 kHz samples of the phrases spoken by espeak-ng, with `pauseSeconds` of silence between.
std::vector<float> spokenPhrases(const std::vector<QString>& phrases, double pauseSeconds);

} // namespace quillon::testing
