#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The outer layer of a recognition library file: its contents sealed with a
// key derived from the library's password (PBKDF2-HMAC-SHA256 over a random
// salt, then AES-256-GCM with the header as associated data). Opening a file
// with the wrong password, or a file changed in any byte, gives nothing.
//
//   offset  size  field
//   0       4     "QCDS"
//   4       1     format version, 1
//   5       1     key derivation, 1 = PBKDF2-HMAC-SHA256
//   6       2     0
//   8       4     iterations, little-endian
//   12      16    salt
//   28      12    nonce
//   40      n     the sealed contents
//   40+n    16    authentication tag
namespace quillon::plugins::recognition {

inline constexpr uint32_t kDefaultIterations = 600'000;
// Files asking for fewer or more rounds are refused: too few would make a
// weak key, too many would let a crafted file hold the program for minutes.
inline constexpr uint32_t kMinIterations = 1'000;
inline constexpr uint32_t kMaxIterations = 10'000'000;

// The sealed bytes; nothing when the system's random source or the cipher
// fails, or `iterations` is out of range.
std::optional<std::string> Seal(std::string_view contents, std::string_view password,
                                uint32_t iterations = kDefaultIterations);

// The contents; nothing for a wrong password or bytes that are not a sealed
// file of this format, whole and unchanged.
std::optional<std::string> Unseal(std::string_view sealed, std::string_view password);

}  // namespace quillon::plugins::recognition
