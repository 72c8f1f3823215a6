// Where one source address has been: the three queries of the source window and
// the texts of their rows. Each query takes one parameter, $1, the address as the
// decimal text of its unsigned 32-bit value (sourceParam), and matches both forms
// in which writers store an address: Snort's unsigned value and the signed 32-bit
// value of older writers (every stored value whose low 32 bits are the address is
// one of these two). The predicate is written so that ip_src_idx serves it.
#pragma once

#include "AlertDetails.h"
#include "Statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace alerts {

// The latest 100 alerts of the source, newest first: the alert row (AlertRow.h).
const std::string& sourceAlertsSql();
inline constexpr int kSourceAlertsLimit = 100;
// Its destinations with their alert counts, the largest count first: the address
// as its unsigned value, the count.
extern const char* const kSourceDestinationsSql;
// Its signatures with their alert counts, the largest count first: sig_name, count.
extern const char* const kSourceSignaturesSql;

// The parameter for a dotted quad ("192.168.1.1" → "3232235777"); nullopt for a
// text that is not four numbers 0 to 255 joined by dots.
std::optional<std::string> sourceParam(const std::string& dottedQuad);

// The three statements in that order for the parameter.
std::vector<Statement> sourceStatements(const std::string& param);

// The window's title: "Source A.B.C.D".
std::string sourceTitle(const std::string& dottedQuad);

// A row of the destinations or signatures query as two texts: the dotted quad
// (destinations) or the signature name (a null name reads as an empty text), and
// the count.
std::vector<std::string> destinationTexts(const char* address, const char* count);
std::vector<std::string> signatureTexts(const char* name, const char* count);

} // namespace alerts
