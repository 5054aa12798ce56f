#include "cipher/cipher.h"
#include "platform/profile.h"

namespace kuvane {

std::uint16_t LoadKeyAddend(const PrivateProfile& profile) {
  const std::int64_t value =
      profile.GetInt(profile_names::kCipher, profile_names::kKeyAddend, kDefaultKeyAddend);
  if (value < 0 || value > 0xFFFF) return kDefaultKeyAddend;
  return static_cast<std::uint16_t>(value);
}

}  // namespace kuvane
