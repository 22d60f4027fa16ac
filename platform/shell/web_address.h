// Which web addresses the shell opens, and in what form. Accepted: "http://"
// or "https://" (either case), then a host (a name, or an IP literal in
// brackets, with an optional user part and port), then any path, query and
// fragment made of the characters an address may hold. Refused: any other
// scheme (file:, javascript:...), a path, anything starting with "-",
// spaces, control and formatting characters, double quotes, angle brackets,
// backslashes and lone surrogates. Characters beyond ASCII are passed on
// percent-encoded as UTF-8, so the opener only ever sees plain ASCII.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tivvel::shell {

// The address to hand to the opener, or nullopt when it is refused.
std::optional<std::string> WebAddressToOpen(std::u16string_view address);

// Appends byte as "%XX" (upper-case hex digits), as addresses carry bytes
// that may not appear in them as they are.
void AppendPercentEncoded(std::string& out, unsigned char byte);

}  // namespace tivvel::shell
