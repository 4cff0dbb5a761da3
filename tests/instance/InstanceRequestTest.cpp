// The one line a second start sends to the running copy, and what the running copy accepts.
#include "instance/InstanceRequest.h"

#include <gtest/gtest.h>

using instance_request::decode;
using instance_request::encode;

// encode gives one line ending in LF. decode takes the line without its LF and must give back the
// same request.
TEST(InstanceRequest, BothRequestsSurviveTheWay)
{
    const InstanceRequest raise{InstanceRequest::Kind::BringToFront, QString()};
    const InstanceRequest join{InstanceRequest::Kind::Join, "192.168.0.10"};
    for (const InstanceRequest& sent : {raise, join}) {
        QByteArray line = encode(sent);
        ASSERT_TRUE(line.endsWith('\n'));
        line.chop(1);
        const auto decoded = decode(line);
        ASSERT_TRUE(decoded.request.has_value()) << line.constData();
        EXPECT_EQ(*decoded.request, sent);
    }
    // Host names are accepted as addresses, and extra blanks on both sides are trimmed.
    EXPECT_EQ(decode("SKELMAR JOIN  gta2.example.net ").request,
              (InstanceRequest{InstanceRequest::Kind::Join, "gta2.example.net"}))
        << "blanks around the address are dropped, as on the command line";
}

// Whatever another process sends is checked like an address on the command line; nothing
// else passes.
TEST(InstanceRequest, ForeignOrMalformedLinesAreRefusedWithAReason)
{
    // Each of these must be refused with a reason. They include shell characters, a URL, a
    // three-part number, an empty address, a trailing option, a lowercase keyword, RAISE with an
    // argument and an empty line. The last line's explicit length of 25 keeps the bytes after the
    // embedded NUL.
    const QByteArray refused[] = {
        "SKELMAR JOIN 127.0.0.5; rm -rf ~",
        "SKELMAR JOIN http://127.0.0.5/",
        "SKELMAR JOIN 1.2.3",
        "SKELMAR JOIN ",
        "SKELMAR JOIN 10.0.0.1 -n",
        "skelmar raise",
        "SKELMAR RAISE please",
        "",
        QByteArray("SKELMAR JOIN 1.2.3.4\0junk", 25),
    };
    for (const QByteArray& line : refused) {
        const auto decoded = decode(line);
        EXPECT_FALSE(decoded.request.has_value()) << line.constData();
        EXPECT_FALSE(decoded.refusal.isEmpty()) << line.constData();
    }
    // A malformed address gets a refusal that shows a sample address.
    EXPECT_TRUE(decode("SKELMAR JOIN 1.2.3").refusal.contains("192.168.0.10")) << "says what an address looks like";
}

TEST(InstanceRequest, TheLineIsBoundedAndCannotBeSplit)
{
    // A 5000-character address is cut so that the whole line, LF included, is exactly
    // MaxMessageBytes.
    const QByteArray longOne = encode({InstanceRequest::Kind::Join, QString(5000, 'a')});
    EXPECT_EQ(longOne.size(), instance_request::MaxMessageBytes);
    EXPECT_TRUE(longOne.endsWith('\n'));

    // An LF inside the address cannot start a second line. The one line that results fails to
    // decode.
    QByteArray twoLines = encode({InstanceRequest::Kind::Join, "1.2.3.4\nSKELMAR RAISE"});
    EXPECT_EQ(twoLines.count('\n'), 1);
    twoLines.chop(1);
    EXPECT_FALSE(decode(twoLines).request.has_value());
}
