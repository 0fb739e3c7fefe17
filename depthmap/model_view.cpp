/*
 * Turns a --view argument into a rotation matrix. The three named views map to fixed matrices. A
 * list of angles is parsed here and handed to from_angles, which builds one matrix per axis and
 * composes them with multiply.
 */
#include "depthmap/model_view.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace depthmap {
namespace {

constexpr Rotation kFront = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Rotation kTop = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
constexpr Rotation kSide = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};

// Row-by-column product; out starts zeroed, so each entry is the plain sum of its three products.
Rotation multiply(const Rotation& a, const Rotation& b) {
    Rotation out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
    return out;
}

Rotation from_angles(double yaw, double pitch, double roll) {
    const auto rad = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    const float cy = float(std::cos(rad(yaw))), sy = float(std::sin(rad(yaw)));
    const float cp = float(std::cos(rad(pitch))), sp = float(std::sin(rad(pitch)));
    const float cr = float(std::cos(rad(roll))), sr = float(std::sin(rad(roll)));
    const Rotation about_y = {{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    const Rotation about_x = {{{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}}};
    const Rotation about_z = {{{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}}};
    // The rightmost factor acts on a point first, so yaw turns it first, then pitch, then roll.
    return multiply(about_z, multiply(about_x, about_y));
}

}  // namespace

std::optional<Rotation> parse_view(std::string_view text) {
    if (text == "front") return kFront;
    if (text == "top") return kTop;
    if (text == "side") return kSide;
    std::vector<double> angles;
    // Reads up to three numbers. A comma is skipped only when more text follows, so "10," is
    // refused. from_chars takes no leading '+' or spaces, so "1, 2" is refused too.
    while (!text.empty() && angles.size() < 3) {
        double value = 0;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (problem != std::errc() || !std::isfinite(value)) return std::nullopt;
        angles.push_back(value);
        text.remove_prefix(std::size_t(end - text.data()));
        if (!text.empty() && text.front() == ',' && text.size() > 1)
            text.remove_prefix(1);
        else if (!text.empty())
            return std::nullopt;
    }
    // Leftover text, such as a fourth angle, is refused. For "30,-15" this gives yaw 30, pitch -15
    // and roll 0.
    if (!text.empty() || angles.size() < 2) return std::nullopt;
    return from_angles(angles[0], angles[1], angles.size() > 2 ? angles[2] : 0.0);
}

}  // namespace depthmap
