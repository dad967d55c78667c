#pragma once
// SHA-256 (FIPS 180-4), for the canonical name of a network file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trainer {

std::array<uint8_t, 32> sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);
// The name a network file goes by: "nn-" and the first 12 hex digits of its SHA-256, ".tvnn".
std::string network_file_name(std::string_view file);

}  // namespace trainer
