// The start-up reference: decodes the pictures named on the command line and prints "ready".
// With --gl first it also makes SDL's OpenGL renderer on a hidden window of the offscreen video
// driver, as the headless game does, and draws each picture once into a 640 x 960 frame,
// reading one pixel back to wait for the drawing.

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ReferenceDecoder.h"

int main(int argc, char** argv) {
    bool gl = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gl") == 0) gl = true;
        else files.push_back(argv[i]);
    }
    SDL_Renderer* renderer = nullptr;
    if (gl) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
        SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 640, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        if (!renderer) return 1;
    }
    SDL_Texture* frame = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 640, 960)
                                  : nullptr;
    if (frame) SDL_SetRenderTarget(renderer, frame);
    std::vector<uint8_t> rgba;
    for (const std::string& file : files) {
        int w = 0, h = 0;
        rgba = {};
        if (!goals::referenceDecode(goals::readWholeFile(file), rgba, w, h)) return 1;
        if (!renderer) continue;
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
    }
    if (renderer) {
        uint32_t pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
    std::puts("ready");
    std::fflush(stdout);
    return 0;
}
