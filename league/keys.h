// A board's Ed25519 key pair (libsodium): made once by pokerutil
// --league-key, the secret key kept in a file only its owner may read, the
// public key handed to the league's coordinator for the roster.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "league/config.h"

namespace league {

inline constexpr size_t kSecretKeySize = 64;
inline constexpr size_t kSignatureSize = 64;
struct SecretKey {
  std::array<uint8_t, kSecretKeySize> bytes{};
};

void MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey);
PublicKey PublicKeyOf(const SecretKey& secretKey);

// The key file's text: a heading line, then the secret key in hex.
std::string SecretKeyFileText(const SecretKey& secretKey);
// Reads the key file; false with the reason (missing, readable by others,
// not a key file).
bool ReadSecretKey(const std::string& path, SecretKey& secretKey, std::string& error);

// The 64-byte signature of the message, and its check.
std::string Sign(const std::string& message, const SecretKey& secretKey);
bool SignatureValid(const std::string& message, const std::string& signature,
                    const PublicKey& publicKey);

}  // namespace league
