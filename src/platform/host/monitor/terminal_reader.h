// The terminal's input bytes as they come, in pieces of any size at any pace: keys, and the
// answers to the query made at the start. Every escape sequence is recognised whole or
// dropped whole, never turned into keys:
// - a control sequence (ESC [ ...) runs to its final byte, however late that comes;
// - a control string (DCS ESC P, OSC ESC ], APC ESC _, PM ESC ^, SOS ESC X) runs to its
//   terminator (ESC \ or BEL), or to CAN, SUB or an ESC that starts something else; a byte no
//   string holds (Ctrl+C, say) ends it and counts on its own;
// - only what a pause decides waits on time: a lone ESC is the Escape key once nothing has
//   come behind it for a pause (longer while the query's answer is awaited, which may come in
//   pieces), ESC O and a cut UTF-8 character are dropped.
// No I/O here: the caller reads the terminal and says what time it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <vector>

#include "key_script.h"
#include "terminal_abilities.h"

class TerminalReader {
public:
    // How long a lone ESC waits for the rest of a sequence; and while the answer to the query
    // is awaited, since a terminal's answer may come in pieces over a slow link.
    static constexpr int sequencePauseMs = 40;
    static constexpr int answerPauseMs = 500;
    // How long after the query its answer is awaited at most.
    static constexpr int answerAwaitedMs = 3000;
    // A sequence longer than this is no answer and no key: it is dropped, not kept.
    static constexpr size_t longestSequence = 256;
    // Keys decided and not yet taken beyond this many are lost, as a full keyboard buffer loses them.
    static constexpr size_t keysKept = 64;

    // Bytes read from the terminal at nowMs.
    void add(const uint8_t* bytes, size_t count, uint64_t nowMs);
    // The query was sent at nowMs: its answer is awaited until the device attributes come.
    void awaitAnswers(uint64_t nowMs);
    // The next key decided by nowMs; false when there is none.
    bool nextKey(KeyStroke& key, uint64_t nowMs);
    // How long after nowMs what came last is decided by a pause; -1 when nothing waits on time.
    int msUntilDecided(uint64_t nowMs) const;

    const TerminalAnswers& answers() const { return answers_; }
    // Bytes held for a sequence not yet complete (never more than longestSequence).
    size_t heldBytes() const { return pending_.size(); }
    // True when no sequence is under way: the next byte starts afresh.
    bool idle() const { return pending_.empty() && skipping_ == Skipping::nothing; }

private:
    enum class Skipping : uint8_t { nothing, controlSequence, controlString };
    enum class Step : uint8_t { done, wait };

    void frame();
    Step frameEscape();
    Step frameControlSequence();
    Step frameControlString();
    Step frameOther();
    void skip(uint8_t byte);
    void decided(size_t used, bool key, KeyStroke value);
    void dropFront(size_t count);
    void keep(KeyStroke key);
    bool awaitingAnswers(uint64_t nowMs) const;
    int pauseMs(uint64_t nowMs) const;

    std::vector<uint8_t> pending_;
    std::deque<KeyStroke> keys_;
    TerminalAnswers answers_;
    Skipping skipping_ = Skipping::nothing;
    bool skippedEscape_ = false;  // a skipped string's last byte was ESC: ESC \ may end it
    uint64_t lastByteMs_ = 0;
    uint64_t answersAwaitedUntilMs_ = 0;
};
