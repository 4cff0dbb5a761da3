/*
 * Table-driven checks of parseBootstrapBody: each case gives a reply body, the expected current
 * flag and four optional fields, and expectFields compares all five, tagging any mismatch with the
 * case name. The cases pin these rules: only a leading '0' marks the release current. The key
 * starts right after that character. Fields end at '!', and anything after the fourth is ignored.
 * Line ends belong to no field. A field behind '!' is read only when at least three characters
 * follow it.
 */
#include "discovery/BootstrapBody.h"

#include <gtest/gtest.h>
#include <optional>

namespace {
using Field = std::optional<QString>;
// nullopt means the field was not read at all; an empty string means it was read and was empty, as
// in the empty-key case.
const Field none = std::nullopt;

struct BodyCase {
    const char* name;
    QString body;
    bool current;
    Field key, channel, host, port;
};

void expectFields(const BodyCase& c)
{
    const BootstrapFields f = parseBootstrapBody(c.body);
    EXPECT_EQ(f.current, c.current) << c.name;
    EXPECT_EQ(f.channelKey, c.key) << c.name;
    EXPECT_EQ(f.channelName, c.channel) << c.name;
    EXPECT_EQ(f.lobbyHost, c.host) << c.name;
    EXPECT_EQ(f.lobbyPort, c.port) << c.name;
}
} // namespace

// An obsolete status yields no fields, even when the rest of the body is well formed.
TEST(BootstrapBody, StatusCharacterDecidesWhetherTheReleaseIsCurrent)
{
    const BodyCase cases[] = {
        {"just current", "0", true, none, none, none, none},
        {"empty body is obsolete", "", false, none, none, none, none},
        {"1 is obsolete", "1", false, none, none, none, none},
        {"any other status is obsolete, fields and all", "xbcd!tlfmnbs!ipt!7778", false, none, none, none, none},
        {"a blank before the status is no status", " 0bcd", false, none, none, none, none},
    };
    for (const BodyCase& c : cases)
        expectFields(c);
}

TEST(BootstrapBody, FieldsFollowTheStatusDirectlyAndEndAtExclamationMarks)
{
    const BodyCase cases[] = {
        {"key only", "0bcd", true, "bcd", none, none, none},
        {"all four", "0bcd!tlfmnbs!ipt!7778", true, "bcd", "tlfmnbs", "ipt", "7778"},
        {"empty key before a bang", "0!tlfmnbs!ipt!7778", true, "", "tlfmnbs", "ipt", "7778"},
        {"empty channel in the middle", "0bcd!!iptu!7778", true, "bcd", "", "iptu", "7778"},
        {"anything after the port is not read", "0b!ddd!eee!fff!ggg", true, "b", "ddd", "eee", "fff"},
        {"a trailing line end belongs to no field", "0bcd!tlfmnbs\r\n", true, "bcd", "tlfmnbs", none, none},
        {"a bare line feed too", "0bcd\n", true, "bcd", none, none, none},
    };
    for (const BodyCase& c : cases)
        expectFields(c);
}

TEST(BootstrapBody, AFieldAfterABangNeedsThreeCharactersLeftToBeRead)
{
    // Copies in the field read a field behind a "!" only when at least three characters
    // follow it; shorter last fields keep the default everywhere, so here too.
    const BodyCase cases[] = {
        {"nothing after the bang", "0bcd!", true, "bcd", none, none, none},
        {"one character", "0bcd!x", true, "bcd", none, none, none},
        {"two characters", "0bcd!xy", true, "bcd", none, none, none},
        {"three characters", "0bcd!xyz", true, "bcd", "xyz", none, none},
        {"two-character port at the end", "0bcd!tlfmnbs!ipt!81", true, "bcd", "tlfmnbs", "ipt", none},
        {"two-character host at the end", "0bcd!tlfmnbs!ip", true, "bcd", "tlfmnbs", none, none},
        {"short fields in the middle are read", "0b!c!d!7778", true, "b", "c", "d", "7778"},
        {"a line end does not lengthen a short field", "0bcd!xy\r\n", true, "bcd", none, none, none},
    };
    for (const BodyCase& c : cases)
        expectFields(c);
}
