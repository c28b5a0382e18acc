#include "platform/peer_credentials.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class PeerCredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    void TearDown() override
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    int fds_[2] = {-1, -1};
};

TEST_F(PeerCredentialsTest, OwnUserIsAccepted)
{
    EXPECT_TRUE(common::platform::isPeerOwnUser(fds_[0]));
    EXPECT_TRUE(common::platform::peerHasUid(fds_[1], ::geteuid()));
}

TEST_F(PeerCredentialsTest, ForeignUidIsRefused)
{
    EXPECT_FALSE(common::platform::peerHasUid(fds_[0], ::geteuid() + 1));
}

TEST(PeerCredentials, UnreadableCredentialsAreRefused)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(common::platform::isPeerOwnUser(pipeFds[0]));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_FALSE(common::platform::isPeerOwnUser(-1));
}

} // namespace
