// The files a program reads, each through a block of 64 KB taken from the kernel in one read.
// Plain C underneath, so that the decode-only benchmark, which reads through here too, needs
// no C++ library of its own to be loaded.
#include "file_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t blockBytes = 64 * 1024;
constexpr int maxOpenFiles = 16;

struct BlockFile {
    int descriptor;  // -1 for a free entry
    uint8_t* block;
    size_t filled;
    size_t next;
};

BlockFile openFiles[maxOpenFiles] = {
    {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0},
    {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0},
    {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0},
    {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0}, {-1, nullptr, 0, 0},
};

BlockFile* fileOf(int descriptor) {
    for (BlockFile& file : openFiles) {
        if (file.descriptor == descriptor) return &file;
    }
    return nullptr;
}

// Fills the block again; false at the end of the file (errno 0) or on an error.
bool refill(BlockFile& file) {
    ssize_t got;
    do {
        got = read(file.descriptor, file.block, blockBytes);
    } while (got < 0 && errno == EINTR);
    file.filled = got > 0 ? static_cast<size_t>(got) : 0;
    file.next = 0;
    if (got == 0) errno = 0;
    return got > 0;
}

}  // namespace

int16_t openBlockFile(const char* path) {
    BlockFile* file = fileOf(-1);
    if (file == nullptr) return -1;
    // Opening a FIFO waits for its writer, and a signal (a resize of the terminal) can end
    // that wait early: the open is made again, as the reads are.
    int descriptor;
    do {
        descriptor = open(path, O_RDONLY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return -1;
    // A directory, or a device such as a terminal, is no file to read a picture from: it
    // fails here, as on DOS, rather than when giflib reads it (or waits on it for ever).
    struct stat info;
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode)) {
        close(descriptor);
        return -1;
    }
    file->block = static_cast<uint8_t*>(malloc(blockBytes));
    if (descriptor > INT16_MAX || file->block == nullptr) {
        free(file->block);
        file->block = nullptr;
        close(descriptor);
        return -1;
    }
    file->descriptor = descriptor;
    file->filled = file->next = 0;
    return static_cast<int16_t>(descriptor);
}

// A read error that comes after some bytes ends the count given; the next call reports it.
int32_t readBlockFile(int16_t handle, void* buffer, uint16_t count) {
    BlockFile* file = handle < 0 ? nullptr : fileOf(handle);
    if (file == nullptr) return -1;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (file->next == file->filled && !refill(*file)) {
            if (done == 0 && errno != 0) return -1;
            break;
        }
        size_t n = file->filled - file->next;
        if (n > count - done) n = count - done;
        memcpy(to + done, file->block + file->next, n);
        file->next += n;
        done += n;
    }
    return static_cast<int32_t>(done);
}

void closeBlockFile(int16_t handle) {
    BlockFile* file = handle < 0 ? nullptr : fileOf(handle);
    if (file == nullptr) return;
    close(file->descriptor);
    free(file->block);
    *file = {-1, nullptr, 0, 0};
}
