/*
 * Checks which URLs foundation::outsideEndpointURL takes, through one table of address and
 * verdict. The https rows pass for a remote host, plain http passes just for spellings of
 * loopback, and user info, a fragment, the ftp scheme or a missing scheme and host refuse the URL.
 */
#include "foundation/OutsideEndpoint.h"

#include <gtest/gtest.h>

namespace {

TEST(OutsideEndpointTest, PlainHttpGoesOnlyToThisMachinesLoopback)
{
    // 127.0.0.1.example.com begins like a loopback address but is a name, so comparing the start
    // of the host text would wrongly accept it.
    const std::pair<const char*, bool> cases[] = {
        {"https://logs.example.com/v1", true},
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.1/v1", true}, // QUrl reads the short form as 127.0.0.1
        {"http://127.255.255.254/v1", true},
        {"http://[::1]:8080/v1", true},
        {"http://[0:0:0:0:0:0:0:1]/v1", true},
        {"http://[::ffff:127.0.0.1]/v1", true},
        {"http://[::1%25lo]/v1", true},
        {"http://LocalHost/v1", true},
        {"http://logs.example.com/v1", false},
        {"http://128.0.0.1/v1", false},
        {"http://127.0.0.1.example.com/v1", false},
        {"http://127.068.1.2/v1", false}, // not an address to QUrl, so a name
        {"http://[::127.0.0.1]/v1", false},
        {"http://[::ffff:128.0.0.1]/v1", false},
        {"http://[::2]/v1", false},
        {"http://0.0.0.0/v1", false},
        {"https://user:pw@logs.example.com/v1", false},
        {"https://logs.example.com/v1#part", false},
        {"ftp://127.0.0.1/v1", false},
        {"/v1", false},
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(foundation::outsideEndpointURL(QString::fromLatin1(url)).has_value(), accepted) << url;
}

} // namespace
