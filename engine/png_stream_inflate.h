// The image data's zlib stream inflated in order, by ISA-L (several times as fast as zlib), for
// PNG files whose data is one stream, and to check the data of files that libspng decodes. The
// stream's Adler-32 is checked at its end, and nothing may follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

struct inflate_state;

namespace engine {

enum class InflateStatus : uint8_t {
    More,     // wants more input or more room
    End,      // the stream ended with the right checksum
    Damaged,  // see problem()
};

class ZlibStreamInflater {
public:
    ZlibStreamInflater();
    ZlibStreamInflater(const ZlibStreamInflater&) = delete;
    ZlibStreamInflater& operator=(const ZlibStreamInflater&) = delete;
    ~ZlibStreamInflater();

    // False when out of memory.
    bool ready() const { return state_ != nullptr; }
    // Inflates from `input` (advanced past what was taken) into `out`; `written` gets the bytes
    // given. Input given after the stream's end is damage ("data after the image data").
    InflateStatus inflate(std::span<const uint8_t>& input, std::span<uint8_t> out,
                          std::size_t& written);
    std::string_view problem() const { return problem_; }
    bool ended() const { return ended_; }

private:
    InflateStatus fail(std::string_view problem);

    std::unique_ptr<inflate_state> state_;
    std::string_view problem_;
    bool ended_ = false;
};

inline constexpr std::string_view kPngDataDamaged = "image data damaged";
inline constexpr std::string_view kPngChecksumWrong =
    "image data damaged (its Adler-32 checksum does not match)";
inline constexpr std::string_view kPngDataAfterStream = "data after the end of the image data";

}  // namespace engine
