#!/usr/bin/python3
"""Independent reference forward pass of a Whisper model in the Hugging Face layout, written
with PyTorch in float64, for checking the engine on the random-weight test models.

    /usr/bin/python3 scripts/whisper_reference.py MODEL_FOLDER AUDIO.wav OUT.json

It computes the log-mel spectrogram, the encoder output, the decoder logits after the forced
prefix, the language log-probabilities, and whole window decodes (greedy; with a prompt; with
the temperature fallback) by the same decoding rules as the engine, and writes samples of each
as JSON. Written from the model's published architecture, not from any other implementation.
"""
import json
import math
import struct
import sys
import zlib

import numpy as np
import torch
import torch.nn.functional as F

torch.set_default_dtype(torch.float64)
torch.set_num_threads(2)  # the tensors are small; more threads only wait on each other

SAMPLE_RATE = 16000
N_FFT = 400
HOP = 160
WINDOW_SAMPLES = 480000
FRAMES = 3000
TIMESTAMPS = 1501


# --- files -----------------------------------------------------------------------------------

def read_safetensors(path):
    with open(path, "rb") as f:
        data = f.read()
    (header_len,) = struct.unpack("<Q", data[:8])
    header = json.loads(data[8:8 + header_len])
    start = 8 + header_len
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        begin, end = entry["data_offsets"]
        raw = data[start + begin:start + end]
        if entry["dtype"] == "F32":
            array = np.frombuffer(raw, dtype="<f4")
        elif entry["dtype"] == "F16":
            array = np.frombuffer(raw, dtype="<f2").astype(np.float32)
        elif entry["dtype"] == "BF16":
            array = (np.frombuffer(raw, dtype="<u2").astype(np.uint32) << 16).view(np.float32)
        else:
            raise ValueError(entry["dtype"])
        tensors[name] = torch.from_numpy(array.astype(np.float64).reshape(entry["shape"]))
    return tensors


def read_wav_float(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"data":
            return np.frombuffer(data[at + 8:at + 8 + size], dtype="<f4").astype(np.float64)
        at += 8 + size + (size & 1)
    raise ValueError("no data chunk")


def byte_decoder():
    printable = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAD)) + \
        list(range(0xAE, 0x100))
    mapping, extra = {}, 0
    for b in range(256):
        if b in printable:
            mapping[chr(b)] = b
        else:
            mapping[chr(256 + extra)] = b
            extra += 1
    return mapping


class Tokens:
    def __init__(self, folder):
        with open(folder + "/tokenizer.json", encoding="utf-8") as f:
            tok = json.load(f)
        decoder = byte_decoder()
        self.pieces = {}
        for text, token in tok["model"]["vocab"].items():
            self.pieces[token] = bytes(decoder[c] for c in text)
        self.added = {t["content"]: t["id"] for t in tok["added_tokens"]}
        self.eot = self.added["<|endoftext|>"]
        self.sot = self.added["<|startoftranscript|>"]
        self.transcribe = self.added["<|transcribe|>"]
        self.sot_prev = self.added["<|startofprev|>"]
        self.ts_begin = self.added["<|0.00|>"]
        self.languages = [(c[2:-2], i) for c, i in self.added.items()
                          if self.sot < i < self.added["<|translate|>"]]

    def text(self, tokens):
        data = b"".join(self.pieces[t] for t in tokens if t < self.eot)
        return data.decode("utf-8", errors="replace")


# --- front end -------------------------------------------------------------------------------

def hz_to_mel(f):
    return f / (200.0 / 3) if f < 1000 else 15.0 + math.log(f / 1000.0) / (math.log(6.4) / 27)


def mel_to_hz(m):
    return m * (200.0 / 3) if m < 15.0 else 1000.0 * math.exp((math.log(6.4) / 27) * (m - 15.0))


def mel_filters(n_mels):
    bins = N_FFT // 2 + 1
    top = hz_to_mel(SAMPLE_RATE / 2)
    edges = [mel_to_hz(top * i / (n_mels + 1)) for i in range(n_mels + 2)]
    freqs = np.arange(bins) * SAMPLE_RATE / N_FFT
    filters = np.zeros((n_mels, bins))
    for m in range(n_mels):
        lo, mid, hi = edges[m], edges[m + 1], edges[m + 2]
        rising = (freqs - lo) / (mid - lo)
        falling = (hi - freqs) / (hi - mid)
        filters[m] = np.maximum(0, np.minimum(rising, falling)) * 2.0 / (hi - lo)
    return torch.from_numpy(filters)


def log_mel(samples, n_mels):
    audio = torch.zeros(WINDOW_SAMPLES)
    count = min(len(samples), WINDOW_SAMPLES)
    audio[:count] = torch.from_numpy(samples[:count])
    spectrum = torch.stft(audio, N_FFT, HOP, window=torch.hann_window(N_FFT), center=True,
                          pad_mode="reflect", return_complex=True)
    power = spectrum[:, :-1].abs() ** 2
    mel = mel_filters(n_mels) @ power
    logs = torch.clamp(mel, min=1e-10).log10()
    logs = torch.maximum(logs, logs.max() - 8.0)
    return (logs + 4.0) / 4.0  # [n_mels, 3000]


# --- model -----------------------------------------------------------------------------------

class Model:
    def __init__(self, folder):
        with open(folder + "/config.json") as f:
            self.config = json.load(f)
        self.w = read_safetensors(folder + "/model.safetensors")
        self.tokens = Tokens(folder)

    def p(self, name):
        return self.w["model." + name]

    def norm(self, x, name):
        return F.layer_norm(x, (x.shape[-1],), self.p(name + ".weight"), self.p(name + ".bias"),
                            eps=1e-5)

    def linear(self, x, name, bias=True):
        return F.linear(x, self.p(name + ".weight"), self.p(name + ".bias") if bias else None)

    def attention(self, x, source, name, heads, causal):
        q = self.linear(x, name + ".q_proj")
        k = self.linear(source, name + ".k_proj", bias=False)
        v = self.linear(source, name + ".v_proj")
        t, width = q.shape
        hd = width // heads
        q = q.view(t, heads, hd).transpose(0, 1)
        k = k.view(-1, heads, hd).transpose(0, 1)
        v = v.view(-1, heads, hd).transpose(0, 1)
        scores = q @ k.transpose(1, 2) / math.sqrt(hd)
        if causal:
            mask = torch.triu(torch.ones(t, k.shape[1], dtype=torch.bool), diagonal=1)
            scores = scores.masked_fill(mask, float("-inf"))
        out = torch.softmax(scores, dim=-1) @ v
        return self.linear(out.transpose(0, 1).reshape(t, width), name + ".out_proj")

    def encode(self, mel):
        c = self.config
        x = F.gelu(F.conv1d(mel[None], self.p("encoder.conv1.weight"),
                            self.p("encoder.conv1.bias"), padding=1))
        x = F.gelu(F.conv1d(x, self.p("encoder.conv2.weight"), self.p("encoder.conv2.bias"),
                            stride=2, padding=1))[0].T
        x = x + self.p("encoder.embed_positions.weight")
        for i in range(c["encoder_layers"]):
            layer = "encoder.layers.%d" % i
            h = self.norm(x, layer + ".self_attn_layer_norm")
            x = x + self.attention(h, h, layer + ".self_attn", c["encoder_attention_heads"], False)
            h = self.norm(x, layer + ".final_layer_norm")
            x = x + self.linear(F.gelu(self.linear(h, layer + ".fc1")), layer + ".fc2")
        return self.norm(x, "encoder.layer_norm")

    def logits(self, tokens, encoded):
        """Logits after the last of `tokens`, recomputing the whole sequence."""
        c = self.config
        ids = torch.tensor(tokens)
        x = self.p("decoder.embed_tokens.weight")[ids] + \
            self.p("decoder.embed_positions.weight")[:len(tokens)]
        for i in range(c["decoder_layers"]):
            layer = "decoder.layers.%d" % i
            h = self.norm(x, layer + ".self_attn_layer_norm")
            x = x + self.attention(h, h, layer + ".self_attn", c["decoder_attention_heads"], True)
            h = self.norm(x, layer + ".encoder_attn_layer_norm")
            x = x + self.attention(h, encoded, layer + ".encoder_attn",
                                   c["decoder_attention_heads"], False)
            h = self.norm(x, layer + ".final_layer_norm")
            x = x + self.linear(F.gelu(self.linear(h, layer + ".fc1")), layer + ".fc2")
        last = self.norm(x[-1:], "decoder.layer_norm")[0]
        projection = self.w.get("proj_out.weight", self.p("decoder.embed_tokens.weight"))
        return last @ projection.T


# --- decoding rules --------------------------------------------------------------------------

class SplitMix64:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def uniform(self):
        return (self.next() >> 11) * 2.0 ** -53


def apply_rules(logits, sampled, tok):
    """Control tokens never; the first token a timestamp; timestamps in pairs, never going
    back, each segment of some length; a timestamp when they are likelier than any text."""
    logits = logits.clone()
    ts = tok.ts_begin
    n = logits.shape[0]
    logits[tok.eot + 1:ts] = -math.inf
    logits[ts + TIMESTAMPS:] = -math.inf
    if not sampled:
        logits[:ts] = -math.inf
        return logits
    last_ts = sampled[-1] >= ts
    penult_ts = len(sampled) < 2 or sampled[-2] >= ts
    if last_ts:
        if penult_ts:
            logits[ts:] = -math.inf
        else:
            logits[:tok.eot] = -math.inf
    stamps = [t for t in sampled if t >= ts]
    if stamps:
        closing = last_ts and not penult_ts
        logits[ts:stamps[-1] + (0 if closing else 1)] = -math.inf
    logprobs = torch.log_softmax(logits, dim=-1)
    if torch.logsumexp(logprobs[ts:n], dim=-1) > logprobs[:ts].max():
        logits[:ts] = -math.inf
    return logits


def choose(logits, temperature, rng, top_k=5):
    if temperature <= 0:
        return int(torch.argmax(logits))
    values = logits.numpy()
    order = [int(i) for i in np.lexsort((np.arange(values.shape[0]), -values))[:top_k]]
    best = float(logits[order[0]])
    weights = [0.0 if float(logits[i]) == -math.inf else
               math.exp((float(logits[i]) - best) / temperature) for i in order]
    target = rng.uniform() * sum(weights)
    running = 0.0
    for i, w in zip(order, weights):
        running += w
        if target < running:
            return i
    return order[0]


def compression_ratio(text):
    data = text.encode("utf-8")
    return len(data) / len(zlib.compress(data)) if data else 0.0


def sample_attempt(model, encoded, prefix, temperature, seed, sample_length=224):
    tok = model.tokens
    rng = SplitMix64(seed)
    sampled, total, count = [], 0.0, 0
    for _ in range(sample_length):
        logits = apply_rules(model.logits(prefix + sampled, encoded), sampled, tok)
        token = choose(logits, temperature, rng)
        total += float(torch.log_softmax(logits, dim=-1)[token])
        count += 1
        if token == tok.eot:
            break
        sampled.append(token)
    return {"tokens": sampled, "sumLogProb": total, "averageLogProb": total / count,
            "compressionRatio": compression_ratio(tok.text(sampled)),
            "temperature": temperature}


def decode_window(model, encoded, prefix, ratio_threshold, logprob_threshold, seed=0):
    for attempt in range(6):
        temperature = 0.2 * attempt
        result = sample_attempt(model, encoded, prefix, temperature, seed + attempt)
        failed = (ratio_threshold is not None and result["compressionRatio"] > ratio_threshold) \
            or (logprob_threshold is not None and result["averageLogProb"] < logprob_threshold)
        if not failed or attempt == 5:
            return result


def segments(tokens, tok, window_seconds):
    """Pairs of timestamps around text; an unfinished last segment is left out."""
    found, start, text, all_text, last_time = [], None, [], [], 0.0
    for t in tokens:
        if t < tok.ts_begin:
            text.append(t)
            all_text.append(t)
            continue
        last_time = (t - tok.ts_begin) * 0.02
        if start is not None and text:
            found.append([start, last_time, text])
            start = None
        else:
            start = last_time
        text = []
    if not found and all_text:
        end = min(last_time, window_seconds) if last_time > 0 else window_seconds
        found.append([0.0, end, all_text])
    return [[min(s, window_seconds), min(max(e, min(s, window_seconds)), window_seconds), t]
            for s, e, t in found]


# --- report ----------------------------------------------------------------------------------

def strided(tensor, stride):
    flat = tensor.reshape(-1)
    return {"stride": stride, "count": int(flat.shape[0]),
            "values": [float(v) for v in flat[::stride]]}


def main(folder, wav, out):
    model = Model(folder)
    tok = model.tokens
    samples = read_wav_float(wav)
    n_mels = model.config["num_mel_bins"]
    mel = log_mel(samples, n_mels)
    encoded = model.encode(mel)
    english = [i for c, i in tok.languages if c == "en"][0]
    prefix = [tok.sot, english, tok.transcribe]
    prefix_logits = model.logits(prefix, encoded)
    language_logits = model.logits([tok.sot], encoded)
    ids = [i for _, i in tok.languages]
    language = torch.log_softmax(language_logits[ids], dim=-1)
    window_seconds = min(len(samples), WINDOW_SAMPLES) / SAMPLE_RATE

    greedy = decode_window(model, encoded, prefix, None, None)
    greedy["segments"] = segments(greedy["tokens"], tok, window_seconds)
    prompt = [40, 41, 300, 1000, 20000]
    prompted = decode_window(model, encoded, [tok.sot_prev] + prompt + prefix, None, None)
    fallback = decode_window(model, encoded, prefix, 2.4, -1.0, seed=11)

    report = {
        "mel": strided(mel.T.contiguous(), 41),
        "encoder": strided(encoded, 13),
        "prefix": prefix,
        "prefixLogits": strided(prefix_logits, 17),
        "languageLogProbs": {c: float(language[k]) for k, (c, _) in enumerate(tok.languages)},
        "greedy": greedy,
        "prompt": prompt,
        "prompted": prompted,
        "fallbackSeed": 11,
        "fallback": fallback,
    }
    with open(out, "w") as f:
        json.dump(report, f)


if __name__ == "__main__":
    main(*sys.argv[1:4])
