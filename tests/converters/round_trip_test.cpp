// The converters with each other and with the stereogram generator.
#include <string>

#include "test_support.h"

namespace converters_test {
namespace {

class RoundTrip : public ConverterTest {};

TEST_F(RoundTrip, QuantixSixteenThenPixportGivesTheTopFourBits) {
    // Odd width (a half-used last byte), and wider than a 16384-byte line.
    constexpr uint16_t kWidth = 20001, kHeight = 3;
    engine::TARGAFILEHEADER header;
    header.image_type = engine::kTargaGreyscale;
    header.width = kWidth;
    header.height = kHeight;
    header.pixel_depth = 8;
    Bytes grey(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 7 + i / kWidth * 31);
    write_file(path("depth.tga"), targa_file(header, {}, {}, grey));

    ASSERT_EQ(run(QUANTIX_PROGRAM, "quantix", {path("depth.tga"), path("depth.bmp"), "16"}).exit_status, 0);
    ASSERT_EQ(run(PIXPORT_PROGRAM, "pixport", {path("depth.bmp"), path("levels.tga")}).exit_status, 0);

    const Bytes levels = read_file(path("levels.tga"));
    ASSERT_EQ(levels.size(), 18u + 768u + grey.size());
    for (size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(levels[18 + 768 + i], 16 * (grey[i] >> 4)) << i;
}

}  // namespace
}  // namespace converters_test
