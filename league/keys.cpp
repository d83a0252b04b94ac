#include "league/keys.h"

#include <sodium.h>
#include "platform/files.h"
#include "platform/spool.h"

namespace league {

namespace {

const char kKeyFileHeading[] = "talvo-league-secret-key 1";

void StartSodium() {
  static const bool started = sodium_init() >= 0;
  (void)started;
}

}  // namespace

void MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey) {
  StartSodium();
  crypto_sign_keypair(publicKey.data(), secretKey.bytes.data());
}

PublicKey PublicKeyOf(const SecretKey& secretKey) {
  StartSodium();
  PublicKey publicKey{};
  crypto_sign_ed25519_sk_to_pk(publicKey.data(), secretKey.bytes.data());
  return publicKey;
}

std::string SecretKeyFileText(const SecretKey& secretKey) {
  return std::string(kKeyFileHeading) + "\n" +
         Hex(secretKey.bytes.data(), secretKey.bytes.size()) + "\n";
}

bool ReadSecretKey(const std::string& path, SecretKey& secretKey, std::string& error) {
  std::string text;
  if (platform::ReadWholeFile(path, text) != platform::kDosOk) {
    error = "cannot read the key file " + path + "; pokerutil --league-key makes it";
    return false;
  }
  if (platform::FileMode(path) & 077) {
    error = "the key file " + path + " may be read by others; chmod 600 it (and make a new "
            "key if others may have read it)";
    return false;
  }
  const size_t heading = text.find('\n');
  std::string hex = heading == std::string::npos ? "" : text.substr(heading + 1);
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
  if (text.compare(0, heading, kKeyFileHeading) != 0 ||
      !FromHex(hex, secretKey.bytes.data(), secretKey.bytes.size())) {
    error = "the key file " + path + " holds no league key";
    return false;
  }
  return true;
}

std::string Sign(const std::string& message, const SecretKey& secretKey) {
  StartSodium();
  std::string signature(kSignatureSize, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secretKey.bytes.data());
  return signature;
}

bool SignatureValid(const std::string& message, const std::string& signature,
                    const PublicKey& publicKey) {
  StartSodium();
  if (signature.size() != kSignatureSize) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), publicKey.data()) == 0;
}

}  // namespace league
