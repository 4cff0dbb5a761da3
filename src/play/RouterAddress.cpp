/*
 * Turns the router's stated external address into a kind and a dotted text. A strict parser
 * accepts only four decimal numbers, and the classifier then sorts those numbers into public,
 * private or unusable ranges.
 */
#include "RouterAddress.h"

#include <array>
#include <optional>

namespace {

// "a.b.c.d" with four numbers of one to three digits, each at most 255; nothing else.
std::optional<std::array<int, 4>> parseDottedQuad(const std::string& text)
{
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    std::array<int, 4> parts{};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        int digits = 0;
        // Each part takes at most three digits. "1234.0.0.1" stops after "123" and then fails
        // because the next character is not a dot.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0 || value > 255)
            return std::nullopt;
        parts[std::size_t(i)] = value;
        if (i < 3) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
    }
    if (at != text.size())
        return std::nullopt;
    return parts;
}

} // namespace

RouterExternalAddress classifyRouterExternalAddress(const std::string& stated)
{
    RouterExternalAddress result;
    const auto quad = parseDottedQuad(stated);
    if (!quad)
        return result;
    const auto [a, b, c, d] = *quad;
    result.text = QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
    // The unusable test wins over the private one. Addresses starting with 0, or with 224 or
    // above, lose their text.
    const bool unusable = a == 0 || a >= 224;
    const bool privateRange = a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
                              (a == 100 && b >= 64 && b <= 127) || (a == 169 && b == 254);
    if (unusable)
        result.text.clear();
    result.kind = unusable ? RouterExternalAddress::Kind::Unusable
                  : privateRange ? RouterExternalAddress::Kind::Private
                                 : RouterExternalAddress::Kind::Public;
    return result;
}
