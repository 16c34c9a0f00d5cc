#pragma once

#include <vector>

namespace quillon::whisper {

// Triangular mel filters on the Slaney mel scale (linear below 1 kHz, logarithmic above) with
// Slaney area normalisation, between 0 Hz and half the sample rate: melBins rows of
// fftSize / 2 + 1 weights each.
std::vector<float> slaneyMelFilterbank(int melBins, int fftSize, int sampleRate);

double hertzToSlaneyMel(double hertz);
double slaneyMelToHertz(double mel);

} // namespace quillon::whisper
