// PNG output through libpng, loaded at the first snapshot, with our own write and error
// functions: a failure gives the system's reason (a full disk, say) rather than a line libpng
// prints itself.
#include "png_writer.h"

#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "png_library.h"

namespace {

struct Output {
    FILE* file = nullptr;
    std::string why;
};

// libpng's functions, loaded by writePng before anything is encoded.
const PngLibrary* libpng = nullptr;

void writeBytes(png_structp writer, png_bytep bytes, size_t count) {
    Output* out = static_cast<Output*>(libpng->get_io_ptr(writer));
    if (fwrite(bytes, 1, count, out->file) != count) {
        out->why = strerror(errno);
        libpng->error(writer, "write failed");
    }
}

void flushBytes(png_structp writer) {
    Output* out = static_cast<Output*>(libpng->get_io_ptr(writer));
    if (fflush(out->file) != 0) {
        out->why = strerror(errno);
        libpng->error(writer, "write failed");
    }
}

void failed(png_structp writer, png_const_charp message) {
    Output* out = static_cast<Output*>(libpng->get_error_ptr(writer));
    if (out->why.empty()) out->why = message;
    libpng->longjmp(writer, 1);
}

void warned(png_structp, png_const_charp) {}

bool encode(Output& out, const RgbImage& image) {
    const PngLibrary& png = *libpng;
    png_structp writer = png.create_write_struct(PNG_LIBPNG_VER_STRING, &out, failed, warned);
    png_infop info = writer == nullptr ? nullptr : png.create_info_struct(writer);
    bool written = false;
    // png_jmpbuf(), spelt out with the loaded function.
    if (info != nullptr && setjmp(*png.set_longjmp_fn(writer, ::longjmp, sizeof(jmp_buf))) == 0) {
        png.set_write_fn(writer, &out, writeBytes, flushBytes);
        png.set_IHDR(writer, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png.write_info(writer, info);
        for (int y = 0; y < image.height; ++y) {
            png.write_row(writer, &image.pixels[static_cast<size_t>(y) * image.width * 3]);
        }
        png.write_end(writer, nullptr);
        written = true;
    }
    if (writer == nullptr || info == nullptr) out.why = "out of memory";
    png.destroy_write_struct(&writer, &info);
    return written;
}

// While the temporary file exists, the signals that end a run wait: the file is renamed or
// removed first, and a signal that came meanwhile takes effect as the scope ends. A write past
// the file-size limit (SIGXFSZ, which would end the process) fails with EFBIG instead, as a
// write to a full disk fails.
class TemporaryFileScope {
public:
    TemporaryFileScope() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : heldSignals) sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &savedMask_);
        struct sigaction ignore;
        memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &savedFileSize_);
    }
    ~TemporaryFileScope() {
        sigaction(SIGXFSZ, &savedFileSize_, nullptr);
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    TemporaryFileScope(const TemporaryFileScope&) = delete;
    TemporaryFileScope& operator=(const TemporaryFileScope&) = delete;

private:
    static constexpr int heldSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};
    sigset_t savedMask_;
    struct sigaction savedFileSize_;
};

bool writeTemporary(const std::string& path, const RgbImage& image, std::string& why) {
    std::string temporary = path + ".XXXXXX";
    int handle = mkstemp(&temporary[0]);
    if (handle < 0) {
        why = strerror(errno);
        return false;
    }
    // mkstemp makes the file readable by its owner only; a snapshot is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(handle, 0666 & ~mask);
    Output out;
    out.file = fdopen(handle, "wb");
    if (out.file == nullptr) {
        why = strerror(errno);
        close(handle);
        unlink(temporary.c_str());
        return false;
    }
    bool written = encode(out, image);
    if (fclose(out.file) != 0 && written) {
        written = false;
        out.why = strerror(errno);
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        out.why = strerror(errno);
    }
    if (!written) {
        unlink(temporary.c_str());
        why = out.why;
    }
    return written;
}

}  // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string& why) {
    libpng = loadPng(why);
    if (libpng == nullptr) return false;
    TemporaryFileScope scope;
    return writeTemporary(path, image, why);
}
