// The line a later start of the program sends to the copy already running in the same home:
// another process's words, so outside input. Only the two known requests may pass, a join only
// with an address that passes the command line's rules, and whatever passes must travel the
// same way again: encoding a decoded request and decoding it once more gives the same request,
// in one line within the size the receiver reads.
//
// Input: the received line (without its "\n"); the same bytes are also tried as the address a
// later start was given on its command line.
#include "support/FuzzCheck.h"

#include "instance/InstanceRequest.h"

namespace {

void checkEncoded(const QByteArray& line)
{
    FUZZ_CHECK(line.endsWith('\n') && line.count('\n') == 1, fuzz::shown(QString::fromUtf8(line)));
    FUZZ_CHECK(line.size() <= instance_request::MaxMessageBytes, QString::number(line.size()));
}

void checkDecoded(const QByteArray& line, const instance_request::Decoded& decoded)
{
    FUZZ_CHECK(decoded.request.has_value() == decoded.refusal.isEmpty(), fuzz::shown(QString::fromUtf8(line)));
    if (!decoded.request)
        return;
    if (decoded.request->kind == InstanceRequest::Kind::BringToFront)
        FUZZ_CHECK(decoded.request->address.isEmpty(), fuzz::shown(decoded.request->address));
    else
        FUZZ_CHECK(!decoded.request->address.isEmpty(), fuzz::shown(QString::fromUtf8(line)));

    const QByteArray again = instance_request::encode(*decoded.request);
    checkEncoded(again);
    const instance_request::Decoded second = instance_request::decode(again.chopped(1));
    FUZZ_CHECK(second.request == decoded.request,
               fuzz::shown(QString::fromUtf8(line)) + QStringLiteral(" -> ") + fuzz::shown(QString::fromUtf8(again)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::rawBytes(data, size);
    checkDecoded(bytes, instance_request::decode(bytes));

    const QByteArray sent = instance_request::encode(InstanceRequest{InstanceRequest::Kind::Join, QString::fromUtf8(bytes)});
    checkEncoded(sent);
    checkDecoded(sent.chopped(1), instance_request::decode(sent.chopped(1)));
    return 0;
}
