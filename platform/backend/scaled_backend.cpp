// A backend seen through a display scale: on a dense display the program keeps its own pixel
// sizes and the windows are `scale` times larger on the screen. Every size and position goes
// out multiplied and comes back divided; the surfaces are already drawn at the display's size.
#include <memory>

#include "backend/backend.h"

namespace win::backend {
namespace {

// Forwards every call to the backend it owns, scaling only coordinates and sizes.
struct ScaledBackend final : Backend {
    std::unique_ptr<Backend> inner;
    // Greater than 1 whenever create_scaled_backend makes the object.
    int scale;

    ScaledBackend(std::unique_ptr<Backend> backend, int s) : inner(std::move(backend)), scale(s) {}

    // CW_USEDEFAULT passes unscaled, so the inner backend still sees the marker. At scale 2, 100
    // becomes 200.
    int up(int v) const { return v == CW_USEDEFAULT ? v : v * scale; }
    // Rounds towards minus infinity, so that a pointer left of or above a window stays outside.
    int down(int v) const { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); }
    // At scale 2, {-3,0,201,101} becomes {-2,0,100,50}: -3 gives -((3+1)/2) = -2, where plain
    // division would give -1.
    RECT down(RECT r) const {
        return RECT{down(r.left), down(r.top), down(r.right), down(r.bottom)};
    }

    bool start() override { return inner->start(); }
    void stop() override { inner->stop(); }
    // The inner backend reports device pixels; at scale 2, 3840x2160 is reported as 1920x1080.
    void screen_size(int* width, int* height) override {
        inner->screen_size(width, height);
        *width = down(*width);
        *height = down(*height);
    }
    // The DPI passes unscaled.
    float display_dpi() override { return inner->display_dpi(); }
    NativeId create_window(const std::string& title, int x, int y, int width, int height,
                           bool borderless, NativeId dialog_of) override {
        return inner->create_window(title, up(x), up(y), up(width), up(height), borderless,
                                    dialog_of);
    }
    void destroy_window(NativeId id) override { inner->destroy_window(id); }
    void set_title(NativeId id, const std::string& title) override { inner->set_title(id, title); }
    void set_icon(NativeId id, const uint32_t* argb) override { inner->set_icon(id, argb); }
    void move_resize(NativeId id, int x, int y, int width, int height) override {
        inner->move_resize(id, up(x), up(y), up(width), up(height));
    }
    void show(NativeId id, bool visible) override { inner->show(id, visible); }
    void minimize(NativeId id) override { inner->minimize(id); }
    void restore(NativeId id) override { inner->restore(id); }
    // The inner backend fills frame in device pixels, which are then brought back to the program's
    // units.
    void maximize(NativeId id, RECT* frame) override {
        inner->maximize(id, frame);
        *frame = down(*frame);
    }
    void raise(NativeId id) override { inner->raise(id); }
    bool is_minimized(NativeId id) override { return inner->is_minimized(id); }
    POINT window_origin(NativeId id) override {
        const POINT p = inner->window_origin(id);
        return POINT{down(p.x), down(p.y)};
    }
    void present(NativeId id, const gdi::Surface& surface, RECT area) override {
        // The surface goes through unchanged. Only the area, given in the program's units, is
        // converted by the surface's to_device, since the inner backend copies in the surface's
        // own pixels.
        inner->present(id, surface, surface.to_device(area));
    }
    bool next_event(Event* event, int timeout_ms) override {
        if (!inner->next_event(event, timeout_ms)) return false;
        // Only pointer positions and Resized sizes, whose x and y carry width and height, are
        // divided. Wheel amounts, keys and text pass as they are.
        switch (event->kind) {
        case EventKind::MouseMove:
        case EventKind::MouseDown:
        case EventKind::MouseUp:
        case EventKind::MouseWheel:
        case EventKind::Resized:
            event->x = down(event->x);
            event->y = down(event->y);
            break;
        default: break;
        }
        return true;
    }
    void wake() override { inner->wake(); }
    bool serve_while_busy() override { return inner->serve_while_busy(); }
    void beep() override { inner->beep(); }
    void set_clipboard(const std::string& text) override { inner->set_clipboard(text); }
    std::string clipboard() override { return inner->clipboard(); }
    void set_cursor(Cursor cursor) override { inner->set_cursor(cursor); }
};

}  // namespace

// A scale of 1 or less, zero and negatives included, returns the inner backend itself, so down
// never divides by zero or by a negative.
std::unique_ptr<Backend> create_scaled_backend(std::unique_ptr<Backend> inner, int scale) {
    if (scale <= 1) return inner;
    return std::make_unique<ScaledBackend>(std::move(inner), scale);
}

}  // namespace win::backend
