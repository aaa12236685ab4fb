/*
 * Spells a signer's digest as 64 lower-case hexadecimal digits and compares them with the build's
 * pin, so a pin with upper-case letters matches no signer.
 */
#include "update/updater/signer_pin.h"

#include <string>

namespace vexo {

bool IsPinnedSigner(std::string_view publicKeySha256) {
  constexpr std::string_view kPin = VEXO_VENDOR_SIGNER_PIN;
  if (kPin.size() != 64 || publicKeySha256.size() != 32) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : publicKeySha256) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex == kPin;
}

}  // namespace vexo
