// The standard colour tables of QuickDraw's indexed depths (1, 2, 4, 8
// bits) and of the grey depths (34, 36, 40: 2, 4 and 8 bits of grey,
// white at index 0). Entries are 0x00RRGGBB.
#pragma once
#include <cstdint>
#include <vector>

namespace mtb {

/// The default table of `depth` (1, 2, 4, 8, 33..40); empty for others.
std::vector<uint32_t> DefaultPalette(int depth);

/// A colour table carried in a description's extension bytes ('ctab'
/// layout after the image description), or the default one.
std::vector<uint32_t> PaletteOf(int depth, const std::vector<uint8_t>& extensions);

}  // namespace mtb
