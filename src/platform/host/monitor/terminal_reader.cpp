// Terminal input framed into sequences, answers taken out, keys decoded.
#include "terminal_reader.h"

#include "pc_keys.h"

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t bel = 0x07;
constexpr uint8_t can = 0x18;
constexpr uint8_t sub = 0x1A;
constexpr uint8_t stringTerminatorFinal = '\\';  // ESC \ is ST

// The second byte of ESC P (DCS), ESC ] (OSC), ESC _ (APC), ESC ^ (PM) and ESC X (SOS).
bool startsControlString(uint8_t b) { return b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X'; }
bool parameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool finalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// What a control string holds: ECMA-48's 08h-0Dh and 20h-7Eh, and DEL and the bytes of UTF-8
// text, which terminals allow in titles.
bool heldInString(uint8_t b) { return (b >= 0x08 && b <= 0x0D) || b >= 0x20; }
// A byte that ends a control string: BEL (xterm's end of OSC), or CAN and SUB, which cancel it.
bool endsString(uint8_t b) { return b == bel || b == can || b == sub; }

}  // namespace

void TerminalReader::add(const uint8_t* bytes, size_t count, uint64_t nowMs) {
    if (count == 0) return;
    lastByteMs_ = nowMs;
    pending_.insert(pending_.end(), bytes, bytes + count);
    frame();
}

void TerminalReader::awaitAnswers(uint64_t nowMs) { answersAwaitedUntilMs_ = nowMs + answerAwaitedMs; }

bool TerminalReader::awaitingAnswers(uint64_t nowMs) const {
    return answersAwaitedUntilMs_ != 0 && !answers_.answered && nowMs < answersAwaitedUntilMs_;
}

int TerminalReader::pauseMs(uint64_t nowMs) const {
    return awaitingAnswers(nowMs) ? answerPauseMs : sequencePauseMs;
}

void TerminalReader::keep(KeyStroke key) {
    if (keys_.size() < keysKept) keys_.push_back(key);
}

void TerminalReader::dropFront(size_t count) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
}

void TerminalReader::decided(size_t used, bool key, KeyStroke value) {
    if (key) keep(value);
    dropFront(used);
}

// The bytes of a sequence too long to keep, as they come: a control sequence to its final
// byte, a control string to its end.
void TerminalReader::skip(uint8_t b) {
    if (skipping_ == Skipping::controlSequence) {
        if (!parameterOrIntermediate(b)) skipping_ = Skipping::nothing;
        if (parameterOrIntermediate(b) || finalByte(b)) dropFront(1);
        return;
    }
    if (skippedEscape_) {
        skippedEscape_ = false;
        skipping_ = Skipping::nothing;
        if (b == stringTerminatorFinal) {
            dropFront(1);
        } else {
            pending_.insert(pending_.begin(), esc);  // it starts something else: framed anew
        }
        return;
    }
    if (b == esc) {
        skippedEscape_ = true;
    } else if (endsString(b)) {
        skipping_ = Skipping::nothing;
    } else if (!heldInString(b)) {
        skipping_ = Skipping::nothing;
        return;
    }
    dropFront(1);
}

void TerminalReader::frame() {
    while (!pending_.empty()) {
        if (skipping_ != Skipping::nothing) {
            skip(pending_[0]);
            continue;
        }
        Step step = pending_[0] == esc ? frameEscape() : frameOther();
        if (step == Step::wait) return;
    }
}

TerminalReader::Step TerminalReader::frameEscape() {
    if (pending_.size() < 2) return Step::wait;
    uint8_t second = pending_[1];
    if (second == '[') return frameControlSequence();
    if (startsControlString(second)) return frameControlString();
    KeyStroke key{};
    size_t used = 0;
    if (second == 'O') {
        if (pending_.size() < 3) return Step::wait;
        TerminalInput got = decodeTerminalInput(pending_.data(), 3, true, key, used);
        decided(3, got == TerminalInput::key, key);
        return Step::done;
    }
    // A string terminator on its own ends a string already dropped; ESC and anything else is
    // Escape pressed (as Alt gives it), the next byte a key of its own.
    if (second == stringTerminatorFinal) {
        dropFront(2);
    } else {
        decided(1, true, characterKey(PcCode::escape));
    }
    return Step::done;
}

TerminalReader::Step TerminalReader::frameControlSequence() {
    KeyStroke key{};
    size_t used = 0;
    if (pending_.size() >= 3 && pending_[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ letter.
        if (pending_.size() < 4) return Step::wait;
        TerminalInput got = decodeTerminalInput(pending_.data(), 4, true, key, used);
        decided(used, got == TerminalInput::key, key);
        return Step::done;
    }
    size_t at = 2;
    while (at < pending_.size() && parameterOrIntermediate(pending_[at])) ++at;
    if (at == pending_.size()) {
        if (pending_.size() <= longestSequence) return Step::wait;
        pending_.clear();
        skipping_ = Skipping::controlSequence;
        return Step::done;
    }
    if (!finalByte(pending_[at])) {
        dropFront(at);  // broken off by a byte no sequence holds, which counts on its own
        return Step::done;
    }
    size_t length = at + 1;
    if (takeTerminalAnswer(pending_.data(), length, answers_)) {
        dropFront(length);
        return Step::done;
    }
    TerminalInput got = decodeTerminalInput(pending_.data(), length, true, key, used);
    decided(length, got == TerminalInput::key, key);
    return Step::done;
}

TerminalReader::Step TerminalReader::frameControlString() {
    size_t end = 0;
    bool terminated = false;
    for (size_t at = 2; at < pending_.size() && end == 0; ++at) {
        uint8_t b = pending_[at];
        if (endsString(b)) {
            end = at + 1;
            terminated = b == bel;
        } else if (b == esc) {
            if (at + 1 == pending_.size()) break;
            terminated = pending_[at + 1] == stringTerminatorFinal;
            end = terminated ? at + 2 : at;
        } else if (!heldInString(b)) {
            end = at;
        }
    }
    if (end == 0) {
        if (pending_.size() <= longestSequence) return Step::wait;
        skippedEscape_ = pending_.back() == esc;
        pending_.clear();
        skipping_ = Skipping::controlString;
        return Step::done;
    }
    if (terminated) takeTerminalAnswer(pending_.data(), end, answers_);
    dropFront(end);
    return Step::done;
}

TerminalReader::Step TerminalReader::frameOther() {
    KeyStroke key{};
    size_t used = 0;
    TerminalInput got = decodeTerminalInput(pending_.data(), pending_.size(), false, key, used);
    if (got == TerminalInput::incomplete) return Step::wait;
    decided(used, got == TerminalInput::key, key);
    return Step::done;
}

int TerminalReader::msUntilDecided(uint64_t nowMs) const {
    bool lastIsEscape = !pending_.empty() && pending_.back() == esc;
    bool byTime = (skipping_ == Skipping::controlString && skippedEscape_) ||
                  (skipping_ == Skipping::nothing && !pending_.empty() &&
                   (lastIsEscape || pending_[0] != esc || (pending_.size() == 2 && pending_[1] == 'O')));
    if (!byTime) return -1;
    uint64_t decidedAt = lastByteMs_ + static_cast<uint64_t>(pauseMs(nowMs));
    return decidedAt > nowMs ? static_cast<int>(decidedAt - nowMs) : 0;
}

bool TerminalReader::nextKey(KeyStroke& key, uint64_t nowMs) {
    if (keys_.empty() && msUntilDecided(nowMs) == 0) {
        // Nothing came behind it for a pause: an ESC at the end is the Escape key (a string it
        // would have ended is dropped); ESC O and a cut character are dropped.
        bool escape = (skipping_ == Skipping::controlString && skippedEscape_) || pending_.back() == esc;
        skipping_ = Skipping::nothing;
        skippedEscape_ = false;
        pending_.clear();
        if (escape) keep(characterKey(PcCode::escape));
    }
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}
