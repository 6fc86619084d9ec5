// The window display on SDL 2. Printable characters come from SDL's text input, so the
// keyboard layout and Shift give the characters typed; the other keys from key presses.
#include "display_window.h"

#include "pc_keys.h"

#if GIFVIEW_WITH_SDL

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "monitor_view.h"
#include "platform/host/model/model_view.h"
#include "sdl_library.h"

namespace {

constexpr int windowedWidth = 960;
constexpr int windowedHeight = 720;
constexpr uint8_t firstControlCode = 1;  // Ctrl+A; Ctrl+Z is 26

struct SdlKey {
    SDL_Keycode code;
    KeyStroke key;
};

const SdlKey sdlKeys[] = {
    {SDLK_RETURN, characterKey(PcCode::enter)},       {SDLK_KP_ENTER, characterKey(PcCode::enter)},
    {SDLK_ESCAPE, characterKey(PcCode::escape)},      {SDLK_BACKSPACE, characterKey(PcCode::backspace)},
    {SDLK_TAB, characterKey(PcCode::tab)},
    {SDLK_UP, extendedKey(PcScan::up)},               {SDLK_DOWN, extendedKey(PcScan::down)},
    {SDLK_LEFT, extendedKey(PcScan::left)},           {SDLK_RIGHT, extendedKey(PcScan::right)},
    {SDLK_HOME, extendedKey(PcScan::home)},           {SDLK_END, extendedKey(PcScan::end)},
    {SDLK_PAGEUP, extendedKey(PcScan::pageUp)},       {SDLK_PAGEDOWN, extendedKey(PcScan::pageDown)},
    {SDLK_INSERT, extendedKey(PcScan::insert)},       {SDLK_DELETE, extendedKey(PcScan::del)},
    {SDLK_F1, extendedKey(PcScan::f1)},               {SDLK_F2, extendedKey(PcScan::f1 + 1)},
    {SDLK_F3, extendedKey(PcScan::f1 + 2)},           {SDLK_F4, extendedKey(PcScan::f1 + 3)},
    {SDLK_F5, extendedKey(PcScan::f1 + 4)},           {SDLK_F6, extendedKey(PcScan::f1 + 5)},
    {SDLK_F7, extendedKey(PcScan::f1 + 6)},           {SDLK_F8, extendedKey(PcScan::f1 + 7)},
    {SDLK_F9, extendedKey(PcScan::f1 + 8)},           {SDLK_F10, extendedKey(PcScan::f1 + 9)},
};

struct Window {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::string title = "gifview";
    PcFont font;
};

Window w;
const SdlLibrary* sdl = nullptr;

// SDL 2.26 falls back to a driver that shows nothing when no desktop answers; a window there
// would wait for keys that can never come. Such a driver is taken only when asked for by name.
bool showsNothing(const char* driver) {
    if (getenv("SDL_VIDEODRIVER") != nullptr) return false;
    return driver == nullptr || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0;
}

// Wayland only where a Wayland desktop is named and can be found: SDL falls back to it when
// X11 fails, and libwayland then prints a line of its own about XDG_RUNTIME_DIR.
bool waylandNamed() {
    const char* display = getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    const char* folder = getenv("XDG_RUNTIME_DIR");
    return display[0] == '/' || (folder != nullptr && folder[0] == '/');
}

bool startVideo(std::string& why) {
    if (w.videoStarted) return true;
    if (sdl == nullptr && (sdl = loadSdl(why)) == nullptr) return false;
    if (getenv("SDL_VIDEODRIVER") == nullptr && !waylandNamed()) sdl->SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL turns SIGTERM, as SIGINT, into a quit event, which would end the run with status 0.
    // Ctrl+C stays the person's way out; a termination request ends the process as it ends
    // any program, as it does with the terminal display.
    struct sigaction termination;
    sigaction(SIGTERM, nullptr, &termination);
    int started = sdl->Init(SDL_INIT_VIDEO);
    sigaction(SIGTERM, &termination, nullptr);
    if (started != 0) {
        why = std::string("SDL cannot reach a display: ") + sdl->GetError();
        return false;
    }
    if (showsNothing(sdl->GetCurrentVideoDriver())) {
        why = "SDL cannot reach a display: no X11 or Wayland server answers";
        sdl->Quit();
        return false;
    }
    w.videoStarted = true;
    return true;
}

bool probeWindow(const DisplayOptions& options, std::string& why) {
    if (!options.desktop) {
        why = "no desktop (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    return startVideo(why);
}

void closeWindow() {
    if (w.texture != nullptr) sdl->DestroyTexture(w.texture);
    if (w.renderer != nullptr) sdl->DestroyRenderer(w.renderer);
    if (w.window != nullptr) sdl->DestroyWindow(w.window);
    w.texture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
    if (w.videoStarted) sdl->Quit();
    w.videoStarted = false;
}

// The index of SDL's render driver of this name, or -1.
int renderDriver(const char* name) {
    int count = sdl->GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (sdl->GetRenderDriverInfo(i, &info) == 0 && strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

// Where the window goes: the whole desktop, or an ordinary window that fits on it.
SDL_Rect windowPlace(const DisplayOptions& options) {
    SDL_Rect desktop;
    if (sdl->GetDisplayBounds(0, &desktop) != 0) desktop = {0, 0, windowedWidth, windowedHeight};
    if (!options.windowed) return desktop;
    int width = windowedWidth, height = windowedHeight;
    if (width > desktop.w || height > desktop.h) {
        ScreenRect fitted = fitFourByThree(desktop.w, desktop.h);
        width = fitted.width;
        height = fitted.height;
    }
    return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width, height};
}

// One window, made once. It is made for OpenGL from the start, and for the OpenGL version
// that SDL's OpenGL renderer asks for (2.1), as that renderer would otherwise destroy the
// window and put a second one in its place. Full screen, it is made as large as the desktop
// and at its corner, since with no window manager nobody honours the full-screen request
// (nor draws a border): the desktop keeps its mode. A borderless window would cost a window
// manager a round of its own before the first picture.
bool createWindow(const DisplayOptions& options) {
    SDL_Rect place = windowPlace(options);
    Uint32 flags = options.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
    int openGl = renderDriver("opengl");
    if (openGl >= 0) {
        sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        w.window = sdl->CreateWindow("gifview", place.x, place.y, place.w, place.h, flags | SDL_WINDOW_OPENGL);
        if (w.window != nullptr) w.renderer = sdl->CreateRenderer(w.window, openGl, 0);
    }
    // No OpenGL here: SDL's software renderer draws into the window it is given.
    if (w.window == nullptr) w.window = sdl->CreateWindow("gifview", place.x, place.y, place.w, place.h, flags);
    int software = renderDriver("software");
    if (w.window != nullptr && w.renderer == nullptr && software >= 0) {
        w.renderer = sdl->CreateRenderer(w.window, software, 0);
    }
    return w.renderer != nullptr;
}

bool openWindow(const DisplayOptions& options, std::string& why) {
    if (!startVideo(why)) return false;
    std::string fontError;
    if (!loadInstalledPcFont(w.font, fontError)) {
        fprintf(stderr, "gifview: the text screen stays blank: %s\n", fontError.c_str());
    }
    sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!createWindow(options)) {
        why = std::string("SDL cannot open a window: ") + sdl->GetError();
        closeWindow();
        return false;
    }
    sdl->StartTextInput();
    atexit(closeWindow);
    return true;
}

bool textureFits(int width, int height) {
    if (w.texture != nullptr && w.textureWidth == width && w.textureHeight == height) return true;
    if (w.texture != nullptr) sdl->DestroyTexture(w.texture);
    w.texture = sdl->CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    w.textureWidth = width;
    w.textureHeight = height;
    return w.texture != nullptr;
}

// A screen of one colour, as each picture starts: the window cleared to it, or cleared to
// black and the picture's place filled. No texture is made, filled and sent, which on the
// first show costs tens of milliseconds, and a black one is not even filled: a first fill is
// as dear again.
void showOneColour(const ScreenRect& place, uint32_t colour, int outputWidth, int outputHeight) {
    Uint8 red = static_cast<Uint8>(colour >> 16), green = static_cast<Uint8>(colour >> 8);
    Uint8 blue = static_cast<Uint8>(colour);
    bool whole = place.x == 0 && place.y == 0 && place.width == outputWidth && place.height == outputHeight;
    if (whole) {
        sdl->SetRenderDrawColor(w.renderer, red, green, blue, 255);
        sdl->RenderClear(w.renderer);
    } else {
        sdl->SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
        sdl->RenderClear(w.renderer);
        if (colour != 0) {
            SDL_Rect target = {place.x, place.y, place.width, place.height};
            sdl->SetRenderDrawColor(w.renderer, red, green, blue, 255);
            sdl->RenderFillRect(w.renderer, &target);
        }
    }
    sdl->RenderPresent(w.renderer);
}

void showWindow(const Machine& m, const std::string& title) {
    if (w.renderer == nullptr) return;
    if (title != w.title) {
        w.title = title;
        sdl->SetWindowTitle(w.window, title.c_str());
    }
    int width = 0, height = 0;
    monitorSize(m, w.font, width, height);
    int outputWidth = 0, outputHeight = 0;
    sdl->GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight);
    ScreenRect place = fitFourByThree(outputWidth, outputHeight);
    // Larger than it is shown: drawn at the size shown. Smaller: SDL scales it up.
    if (place.width < width) width = place.width;
    if (place.height < height) height = place.height;
    uint32_t colour = 0;
    if (monitorOfOneColour(m, colour)) {
        showOneColour(place, colour, outputWidth, outputHeight);
        return;
    }
    sdl->SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    sdl->RenderClear(w.renderer);
    void* pixels = nullptr;
    int pitchBytes = 0;
    if (width > 0 && height > 0 && textureFits(width, height) &&
        sdl->LockTexture(w.texture, nullptr, &pixels, &pitchBytes) == 0) {
        drawMonitor(m, w.font, static_cast<uint32_t*>(pixels), pitchBytes / 4, width, height);
        sdl->UnlockTexture(w.texture);
        SDL_Rect target = {place.x, place.y, place.width, place.height};
        sdl->RenderCopy(w.renderer, w.texture, nullptr, &target);
    }
    sdl->RenderPresent(w.renderer);
}

// Keys with Ctrl give the control codes (Ctrl+C leaves); the others that have no text.
void keyPressed(const SDL_KeyboardEvent& event, DisplayInput& input) {
    SDL_Keycode sym = event.keysym.sym;
    if ((event.keysym.mod & KMOD_CTRL) != 0 && sym >= SDLK_a && sym <= SDLK_z) {
        uint8_t code = static_cast<uint8_t>(firstControlCode + (sym - SDLK_a));
        if (code == terminalInterrupt) {
            input.gone = true;
        } else {
            input.typeAhead(characterKey(code));
        }
        return;
    }
    for (const SdlKey& k : sdlKeys) {
        if (k.code == sym) {
            input.typeAhead(k.key);
            return;
        }
    }
}

void textTyped(const char* utf8, DisplayInput& input) {
    size_t length = strlen(utf8);
    size_t at = 0;
    while (at < length) {
        KeyStroke key{};
        size_t used = 0;
        TerminalInput got = decodeTerminalInput(reinterpret_cast<const uint8_t*>(utf8) + at, length - at, true,
                                                key, used);
        if (used == 0) break;
        if (got == TerminalInput::key) input.typeAhead(key);
        at += used;
    }
}

void take(const SDL_Event& event, DisplayInput& input) {
    switch (event.type) {
        case SDL_QUIT: input.gone = true; break;
        case SDL_KEYDOWN: keyPressed(event.key, input); break;
        case SDL_TEXTINPUT: textTyped(event.text.text, input); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.gone = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                input.redraw = true;
            }
            break;
        default: break;
    }
}

void collectWindow(DisplayInput& input, int waitMs) {
    if (w.window == nullptr) return;
    SDL_Event event;
    if (waitMs > 0 && input.keys.empty() && !input.redraw) {
        if (sdl->WaitEventTimeout(&event, waitMs)) take(event, input);
    }
    while (sdl->PollEvent(&event)) take(event, input);
}

bool keepNoText(const char*, size_t) { return false; }
// At most about 60 pictures a second.
uint64_t windowFrameUs() { return 16667; }

}  // namespace

const DisplayBackend windowDisplay = {"window",    probeWindow, openWindow, showWindow, collectWindow, closeWindow,
                                      keepNoText, windowFrameUs};

#else

namespace {

bool noSdl(const DisplayOptions&, std::string& why) {
    why = "this build has no SDL 2";
    return false;
}
void showNothing(const Machine&, const std::string&) {}
void collectNothing(DisplayInput&, int) {}
void closeNothing() {}
bool keepNoText(const char*, size_t) { return false; }
uint64_t anyFrameInterval() { return 0; }

}  // namespace

const DisplayBackend windowDisplay = {"window",     noSdl,      noSdl, showNothing, collectNothing, closeNothing,
                                      keepNoText, anyFrameInterval};

#endif
