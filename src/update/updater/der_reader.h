// Just enough DER to walk the few structures the signature check reads
// itself: definite lengths, one-byte tags, every length checked against
// what is there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

struct DerItem {
  unsigned char tag = 0;
  std::string_view content;
  std::string_view rest;  // what follows the element
  std::size_t size = 0;   // the whole element: tag, length and content
};

// The element at the start of `in`; nullopt for a multi-byte tag, an
// indefinite length or a length that runs past the end.
std::optional<DerItem> ReadDerItem(std::string_view in);

// An OBJECT IDENTIFIER's content as dotted text ("2.16.840.1.101.3.4.2.1");
// empty when it is malformed.
std::string DerOidText(std::string_view content);

// The parts of an RFC 3161 TSTInfo that say what was stamped and when.
struct TimeStampInfo {
  std::string imprintAlgorithm;  // dotted OID of the hash of the stamped data
  std::string_view imprint;      // that hash
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // genTime, UTC
};

// TSTInfo ::= SEQUENCE { version, policy, messageImprint SEQUENCE {
// AlgorithmIdentifier, OCTET STRING }, serialNumber, genTime
// GeneralizedTime, ... }; nullopt for anything else.
std::optional<TimeStampInfo> ReadTimeStampInfo(std::string_view der);

}  // namespace vexo
