#include "picture_size.h"

namespace {

constexpr uint8_t extensionIntroducer = 0x21;
constexpr uint8_t imageSeparator = 0x2C;
constexpr uint8_t colourTableFlag = 0x80;
constexpr uint8_t colourTableSizeBits = 0x07;

uint16_t word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t colourTableBytes(uint8_t flags) {
    return (flags & colourTableFlag) != 0 ? 3u << ((flags & colourTableSizeBits) + 1) : 0;
}

// The viewer's screen coordinates are 16-bit signed: edges past the largest are kept at it.
constexpr uint32_t farthestCoordinate = 32767;

uint16_t coordinate(uint32_t value) {
    return static_cast<uint16_t>(value < farthestCoordinate ? value : farthestCoordinate);
}

}  // namespace

void PictureSizeWatcher::restart() { *this = PictureSizeWatcher(); }

void PictureSizeWatcher::take(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && state_ != State::done && state_ != State::lost; ++i) takeByte(bytes[i]);
}

void PictureSizeWatcher::takeByte(uint8_t byte) {
    if (skip_ > 0) {
        --skip_;
        return;
    }
    switch (state_) {
        case State::header:
        case State::image:
            fields_[have_++] = byte;
            if (have_ == need_) fieldsComplete();
            break;
        case State::table:
        case State::record:
            if (byte == imageSeparator) {
                state_ = State::image;
                have_ = 0;
                need_ = 9;  // left, top, width, height, flags
            } else if (byte == extensionIntroducer) {
                state_ = State::extension;
            } else {
                state_ = State::lost;
            }
            break;
        case State::extension:  // the label
            state_ = State::subBlock;
            break;
        case State::subBlock:
            if (byte == 0) {
                state_ = State::record;
            } else {
                skip_ = byte;
            }
            break;
        case State::done:
        case State::lost:
            break;
    }
}

void PictureSizeWatcher::fieldsComplete() {
    if (state_ == State::header) {
        width_ = coordinate(word(&fields_[6]));
        height_ = coordinate(word(&fields_[8]));
        skip_ = colourTableBytes(fields_[10]);
        state_ = State::table;
        return;
    }
    uint16_t right = coordinate(static_cast<uint32_t>(word(&fields_[0])) + word(&fields_[4]));
    uint16_t bottom = coordinate(static_cast<uint32_t>(word(&fields_[2])) + word(&fields_[6]));
    if (right > width_) width_ = right;
    if (bottom > height_) height_ = bottom;
    state_ = State::done;
}
