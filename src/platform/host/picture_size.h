// The size of the picture being read, for the window's title: found in the bytes of the file
// as the program reads them, so that a pipe is followed as well as a file. It is the size the
// viewer works out: the logical screen, widened to hold the first image.
#pragma once

#include <stddef.h>
#include <stdint.h>

class PictureSizeWatcher {
public:
    // A new file: nothing known yet.
    void restart();
    // The file's next bytes, as read.
    void take(const uint8_t* bytes, size_t count);
    // True once the first image descriptor has passed; then width and height hold the size.
    bool known() const { return state_ == State::done; }
    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }

private:
    enum class State { header, table, record, extension, subBlock, image, done, lost };
    void takeByte(uint8_t byte);
    void fieldsComplete();

    State state_ = State::header;
    uint8_t fields_[16] = {};
    size_t have_ = 0;
    size_t need_ = 13;  // signature and logical screen descriptor
    uint32_t skip_ = 0;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
};
