#include "plugins/recognition/sealed_container.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

#include "platform/bmp_format.h"

namespace quillon::plugins::recognition {
namespace {

constexpr std::string_view kMagic = "QCDS";
constexpr uint8_t kVersion = 1;
constexpr uint8_t kPbkdf2Sha256 = 1;
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kHeaderSize = 40;
constexpr size_t kKeySize = 32;

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

std::optional<Key> DeriveKey(std::string_view password, std::string_view salt, uint32_t iterations) {
  Key key{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1) {
    return std::nullopt;
  }
  return key;
}

// One pass of AES-256-GCM over `in`; the header is authenticated as well.
// Encrypting fills `tag`; decrypting checks it and fails on a mismatch.
bool Crypt(bool encrypt, const Key& key, std::string_view nonce, std::string_view header, std::string_view in,
           std::string& out, std::string& tag) {
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context) return false;
  EVP_CIPHER_CTX* c = context.get();
  auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  auto finish = encrypt ? EVP_EncryptFinal_ex : EVP_DecryptFinal_ex;
  int length = 0;
  out.assign(in.size(), '\0');
  if (init(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      init(c, nullptr, nullptr, key.data(), Bytes(nonce)) != 1 ||
      update(c, nullptr, &length, Bytes(header), static_cast<int>(header.size())) != 1 ||
      (!in.empty() && update(c, Bytes(out), &length, Bytes(in), static_cast<int>(in.size())) != 1)) {
    return false;
  }
  if (!encrypt && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1) return false;
  unsigned char rest[16];
  if (finish(c, rest, &length) != 1) return false;
  if (encrypt) {
    tag.assign(kTagSize, '\0');
    if (EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Seal(std::string_view contents, std::string_view password, uint32_t iterations) {
  if (iterations < kMinIterations || iterations > kMaxIterations) return std::nullopt;
  if (contents.size() > static_cast<size_t>(INT32_MAX) - kHeaderSize - kTagSize) return std::nullopt;
  std::string header(kHeaderSize, '\0');
  header.replace(0, kMagic.size(), kMagic);
  header[4] = static_cast<char>(kVersion);
  header[5] = static_cast<char>(kPbkdf2Sha256);
  platform::PutLe32(header.data() + 8, iterations);
  if (RAND_bytes(Bytes(header) + 12, static_cast<int>(kSaltSize + kNonceSize)) != 1) return std::nullopt;
  std::string_view view(header);
  std::optional<Key> key = DeriveKey(password, view.substr(12, kSaltSize), iterations);
  if (!key) return std::nullopt;
  std::string sealed, tag;
  if (!Crypt(true, *key, view.substr(28, kNonceSize), view, contents, sealed, tag)) return std::nullopt;
  return header + sealed + tag;
}

std::optional<std::string> Unseal(std::string_view sealed, std::string_view password) {
  if (sealed.size() < kHeaderSize + kTagSize || sealed.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  std::string_view header = sealed.substr(0, kHeaderSize);
  if (header.substr(0, 4) != kMagic || header[4] != kVersion || header[5] != kPbkdf2Sha256 || header[6] != 0 ||
      header[7] != 0) {
    return std::nullopt;
  }
  uint32_t iterations = platform::ReadLe32(header.data() + 8);
  if (iterations < kMinIterations || iterations > kMaxIterations) return std::nullopt;
  std::optional<Key> key = DeriveKey(password, header.substr(12, kSaltSize), iterations);
  if (!key) return std::nullopt;
  std::string_view body = sealed.substr(kHeaderSize, sealed.size() - kHeaderSize - kTagSize);
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  std::string contents;
  if (!Crypt(false, *key, header.substr(28, kNonceSize), header, body, contents, tag)) return std::nullopt;
  return contents;
}

}  // namespace quillon::plugins::recognition
