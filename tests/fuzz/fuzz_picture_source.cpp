// The PNG and JPEG source readers, as the job uses them: the header, then every row decoded and
// turned into depth lines at both precisions. FUZZ_JPEG puts the JPEG start-of-image marker in
// front of the input, else the PNG signature, so each harness spends its time in its reader.
// The whole-picture reader then reads the same file.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/picture.h"
#include "engine/source_reader.h"
#include "engine/working_blocks.h"
#include "fuzz_support.h"

namespace {
#ifdef FUZZ_JPEG
constexpr uint8_t kPrefix[] = {0xFF, 0xD8, 0xFF};
#else
constexpr uint8_t kPrefix[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
#endif
constexpr int kRowsAtATime = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto image_line = std::make_unique<uint8_t[]>(engine::kImageLineBytes);
    static const auto overlay = std::make_unique<int16_t[]>(engine::kOverlayEntries);

    std::vector<uint8_t> bytes(kPrefix, kPrefix + sizeof kPrefix);
    bytes.insert(bytes.end(), data, data + size);
    fuzz::DescriptorCheck descriptors;
    const std::string path = fuzz::write_scratch_file("source.img", bytes);
    {
        fuzz::QuietHost host;
        engine::FileHandle file;
        engine::SourceImage source;
        engine::Settings settings;
        settings.depth_channel = engine::kChannelGreen;
        settings.invert_depth = size % 2;
        if (!engine::open_source(host, file, path)) __builtin_trap();
        if (engine::read_source_header(host, file, {image_line.get(), engine::kImageLineBytes},
                                       source)) {
            std::vector<uint8_t> rows(std::size_t(source.file_row_bytes) * kRowsAtATime);
            std::vector<uint16_t> precise(engine::precise_depth_entries(source));
            for (int y = 0; y < source.height; y += kRowsAtATime) {
                const int got = engine::read_source_rows(host, file, source, kRowsAtATime, rows);
                for (int i = 0; i < got; ++i) {
                    const std::span<const uint8_t> row(
                        rows.data() + std::size_t(i) * source.file_row_bytes,
                        std::size_t(source.file_row_bytes));
                    engine::decode_source_row(source, settings, row,
                                              {overlay.get(), engine::kOverlayEntries});
                    engine::decode_source_row_precise(source, settings, row, precise);
                }
                if (got < kRowsAtATime) break;
            }
        }
    }
    engine::Picture picture;
    std::string problem;
    engine::read_picture(path, picture, problem);
    return 0;
}
