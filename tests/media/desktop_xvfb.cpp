// Kept apart from the tests: Xlib's macros (None, Bool, ...) clash with engine names.
#include "desktop_xvfb.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
// SDL's X11 video driver sets up libdbus (input methods, screen saver) and libdbus keeps a block
// it never frees; neither is code of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace desktoptest {

// Xlib is loaded at run time, as SDL itself loads it, so the tests need not link it.
std::optional<engine::Image> screenshotWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return std::nullopt;
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using Sync = int (*)(Display*, Bool);
    auto getImage = reinterpret_cast<GetImage>(dlsym(xlib, "XGetImage"));
    auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    std::optional<engine::Image> out;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (getImage && sync && w > 0 && h > 0) {
        sync(info.info.x11.display, False);
        XImage* image = getImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(w), unsigned(h),
                                 ~0UL, ZPixmap);
        if (image) {
            std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const unsigned long px = XGetPixel(image, x, y);
                    uint8_t* o = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    o[0] = uint8_t((px & image->red_mask) >> __builtin_ctzl(image->red_mask));
                    o[1] = uint8_t((px & image->green_mask) >> __builtin_ctzl(image->green_mask));
                    o[2] = uint8_t((px & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
                    o[3] = 255;
                }
            }
            XDestroyImage(image);
            out = engine::Image(w, h, std::move(rgba));
        }
    }
    dlclose(xlib);
    return out;
}

}  // namespace desktoptest
