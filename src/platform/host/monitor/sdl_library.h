// SDL 2, loaded at the first window asked for: a run that shows no window never links SDL and
// the fifty libraries under it, which would otherwise cost more at each start than decoding a
// 1024x768 picture.
#pragma once

#include <SDL.h>

#include <string>

#define GIFVIEW_SDL_FUNCTIONS(F) \
    F(Init)                      \
    F(Quit)                      \
    F(GetError)                  \
    F(GetCurrentVideoDriver)     \
    F(SetHint)                   \
    F(GetDisplayBounds)          \
    F(GL_SetAttribute)           \
    F(CreateWindow)              \
    F(DestroyWindow)             \
    F(SetWindowTitle)            \
    F(GetNumRenderDrivers)       \
    F(GetRenderDriverInfo)       \
    F(CreateRenderer)            \
    F(DestroyRenderer)           \
    F(GetRendererOutputSize)     \
    F(CreateTexture)             \
    F(DestroyTexture)            \
    F(LockTexture)               \
    F(UnlockTexture)             \
    F(SetRenderDrawColor)        \
    F(RenderClear)               \
    F(RenderFillRect)            \
    F(RenderCopy)                \
    F(RenderPresent)             \
    F(StartTextInput)            \
    F(PollEvent)                 \
    F(WaitEventTimeout)

struct SdlLibrary {
#define GIFVIEW_SDL_POINTER(name) decltype(&SDL_##name) name;
    GIFVIEW_SDL_FUNCTIONS(GIFVIEW_SDL_POINTER)
#undef GIFVIEW_SDL_POINTER
};

// SDL's functions, loaded once; null, with the reason in `why`, when the library or one of
// its functions is not there.
const SdlLibrary* loadSdl(std::string& why);
