/*
 * Draws an orthographic depth map of a mesh. Vertices are rotated by `view`, and triangles with
 * bad indices or non-finite points are skipped. The x/y extent of the kept points is scaled and
 * centred into the picture inside the margin. Work is bounded by summing each triangle's clipped
 * bounding box before anything is drawn. A z-buffer then keeps the largest z per pixel, and
 * covered pixels are mapped linearly from the farthest z (kModelBase) to the nearest (kNearest).
 */
#include "depthmap/zbuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace depthmap {
namespace {

// Marks an uncovered pixel; because depths are merged with max, any finite z replaces it.
constexpr float kEmpty = -std::numeric_limits<float>::infinity();

bool is_finite(const Vec3& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

struct Extent {
    Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
    void add(const Vec3& p) {
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
    }
    // With no point added, low stays +inf and high -inf, so the comparison fails.
    bool empty() const { return !(low[0] <= high[0]); }
};

// Picture coordinates: x to the right and y down, pixel centres at whole numbers + 0.5.
struct Placement {
    double scale = 1, centre_x = 0, centre_y = 0, half_width = 0, half_height = 0;
    float x(const Vec3& p) const { return float((p[0] - centre_x) * scale + half_width); }
    // Flips y, since the model's y points up and the picture's down: with centre_y 0, scale 2 and
    // half_height 50, a point at y 10 lands at row coordinate 30.
    float y(const Vec3& p) const { return float(half_height - (p[1] - centre_y) * scale); }
};

struct PixelSpan {
    int first_x, last_x, first_y, last_y;  // inclusive; empty when first > last
    uint64_t pixels() const {
        if (first_x > last_x || first_y > last_y) return 0;
        return uint64_t(last_x - first_x + 1) * uint64_t(last_y - first_y + 1);
    }
};

// The pixels whose centres lie in the triangle's bounding box, inside the picture.
PixelSpan pixel_span(const std::array<float, 3>& xs, const std::array<float, 3>& ys, int width,
                     int height) {
    // Smallest pixel whose centre is at or right of `low`: low 2.3 gives ceil(1.8) = 2 (centre
    // 2.5), and low 2.6 gives 3. Clamping to `limit` makes the span empty when the box lies past
    // the far side.
    const auto first = [](float low, int limit) {
        return int(std::clamp(std::ceil(double(low) - 0.5), 0.0, double(limit)));
    };
    // Largest pixel whose centre is at or left of `high`: high 5.4 gives floor(4.9) = 4 (centre
    // 4.5). Clamping to -1 makes the span empty when the box lies before the picture.
    const auto last = [](float high, int limit) {
        return int(std::clamp(std::floor(double(high) - 0.5), -1.0, double(limit - 1)));
    };
    return {first(std::min({xs[0], xs[1], xs[2]}), width),
            last(std::max({xs[0], xs[1], xs[2]}), width),
            first(std::min({ys[0], ys[1], ys[2]}), height),
            last(std::max({ys[0], ys[1], ys[2]}), height)};
}

struct ScreenTriangle {
    std::array<float, 3> x, y, z;
};

void draw_triangle(const ScreenTriangle& t, const PixelSpan& span, int width,
                   std::vector<float>& depth) {
    // Twice the signed area; its sign follows the winding, and dividing the weights by it makes
    // them positive inside for either winding, so both facings are drawn.
    const float area =
        (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
    // The negated comparison also rejects a NaN area.
    if (!(std::fabs(area) > 1e-12f)) return;  // seen edge-on
    const float inverse = 1.0f / area;
    for (int py = span.first_y; py <= span.last_y; ++py) {
        const float cy = float(py) + 0.5f;
        for (int px = span.first_x; px <= span.last_x; ++px) {
            const float cx = float(px) + 0.5f;
            // Barycentric weights, each the sub-triangle opposite its vertex over the whole.
            const float w0 =
                ((t.x[1] - cx) * (t.y[2] - cy) - (t.x[2] - cx) * (t.y[1] - cy)) * inverse;
            const float w1 =
                ((t.x[2] - cx) * (t.y[0] - cy) - (t.x[0] - cx) * (t.y[2] - cy)) * inverse;
            const float w2 = 1.0f - w0 - w1;
            // A centre exactly on an edge (weight 0) is kept, so two triangles sharing that edge
            // may both write the pixel; the max below settles it.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * t.z[0] + w1 * t.z[1] + w2 * t.z[2];
            float& stored = depth[std::size_t(py) * std::size_t(width) + std::size_t(px)];
            // Larger z is nearer, so the nearest surface wins whatever the drawing order.
            stored = std::max(stored, z);
        }
    }
}

}  // namespace

bool render_mesh_depth(const Mesh& mesh, const Rotation& view, int width, int height,
                       DepthImage& image, std::string& error) {
    // Rotated once here and shared by the extent pass and both raster passes.
    std::vector<Vec3> points(mesh.vertices.size());
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = rotate(view, mesh.vertices[i]);
    // Indices are range-checked before any point is read.
    const auto drawable = [&](const std::array<uint32_t, 3>& t) {
        return t[0] < points.size() && t[1] < points.size() && t[2] < points.size() &&
               is_finite(points[t[0]]) && is_finite(points[t[1]]) && is_finite(points[t[2]]);
    };
    Extent extent;
    for (const auto& t : mesh.triangles)
        if (drawable(t))
            for (const uint32_t v : t) extent.add(points[v]);
    // A single point, or coincident points, cannot be scaled. A flat line with one zero span still
    // passes, and the other axis sets the scale.
    if (extent.empty() || (extent.high[0] <= extent.low[0] && extent.high[1] <= extent.low[1])) {
        error = "the model has nothing to show from this side";
        return false;
    }

    const int margin = picture_margin(width, height);
    const double span_x = double(extent.high[0]) - extent.low[0],
                 span_y = double(extent.high[1]) - extent.low[1];
    // At least one pixel of room, even when the margins exceed the picture.
    const double room_x = std::max(1, width - 2 * margin),
                 room_y = std::max(1, height - 2 * margin);
    Placement place;
    // The tighter axis decides. A 10 x 5 extent in 200 x 100 of room gives min(20, 20) = 20, and a
    // zero span yields INFINITY so that it never wins.
    place.scale =
        std::min(span_x > 0 ? room_x / span_x : INFINITY, span_y > 0 ? room_y / span_y : INFINITY);
    // The extent's centre lands on the picture's centre.
    place.centre_x = (double(extent.high[0]) + extent.low[0]) / 2;
    place.centre_y = (double(extent.high[1]) + extent.low[1]) / 2;
    place.half_width = width / 2.0;
    place.half_height = height / 2.0;

    const auto to_screen = [&](const std::array<uint32_t, 3>& t) {
        ScreenTriangle s;
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec3& p = points[t[k]];
            s.x[k] = place.x(p);
            s.y[k] = place.y(p);
            s.z[k] = p[2];
        }
        return s;
    };
    // The work is bounded before any is done.
    uint64_t work = 0;
    // First pass only counts, and it fails as soon as the running sum passes the bound, so a huge
    // model costs no raster work.
    for (const auto& t : mesh.triangles) {
        if (!drawable(t)) continue;
        const ScreenTriangle s = to_screen(t);
        work += pixel_span(s.x, s.y, width, height).pixels();
        if (work > kMaxRasterPixels) {
            error = "the model's triangles are too many or too large to draw at this picture size";
            return false;
        }
    }

    // Computed in size_t so that width * height cannot overflow int.
    std::vector<float> depth(std::size_t(width) * std::size_t(height), kEmpty);
    for (const auto& t : mesh.triangles) {
        if (!drawable(t)) continue;
        const ScreenTriangle s = to_screen(t);
        // Screen triangles are recomputed rather than kept from the counting pass, so no
        // per-triangle storage is needed.
        draw_triangle(s, pixel_span(s.x, s.y, width, height), width, depth);
    }

    float nearest = kEmpty, farthest = INFINITY;
    for (const float z : depth) {
        if (z == kEmpty) continue;
        nearest = std::max(nearest, z);
        farthest = std::min(farthest, z);
    }
    // The extent can be non-empty while no triangle covers a pixel centre, for example when every
    // triangle is tiny or edge-on.
    if (nearest == kEmpty) {
        error = "the model has nothing to show from this side";
        return false;
    }
    // Uncovered pixels keep whatever reset gives them; only covered ones are written below.
    image.reset(width, height);
    const double range = double(nearest) - farthest;
    for (std::size_t i = 0; i < depth.size(); ++i) {
        if (depth[i] == kEmpty) continue;
        // A flat model facing the viewer has range 0 and maps wholly to kNearest. With farthest 2
        // and nearest 6, z 4 gives t 0.5, halfway between kModelBase and kNearest.
        const double t = range > 0 ? (double(depth[i]) - farthest) / range : 1.0;
        image.values[i] = uint16_t(std::lround(kModelBase + t * (kNearest - kModelBase)));
    }
    return true;
}

}  // namespace depthmap
