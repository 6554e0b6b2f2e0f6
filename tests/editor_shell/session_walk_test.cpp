// Random editor sessions of a fixed set of seeds, each walked through the real machine and checked
// (session_walk.h); the memory manager moving blocks in every other one. About a minute of sessions in
// all; fewer under the sanitizers, which run each one slower.
#include <gtest/gtest.h>

#include "tests/editor_shell/session_walk.h"

namespace {

class SessionWalk : public testing::TestWithParam<std::uint32_t> {};

TEST_P(SessionWalk, KeepsTheWork) {
  walk::Options options;
  options.moveBlocks = GetParam() % 2 == 0;
  const walk::Outcome o = walk::runSession(GetParam(), options);
  EXPECT_TRUE(o.passed) << o.finding << "\n--- the session:\n" << walk::describe(o.segments);
}

#ifdef IK_SANITIZED
INSTANTIATE_TEST_SUITE_P(Seeds, SessionWalk, testing::Range(1u, 41u));
#else
INSTANTIATE_TEST_SUITE_P(Seeds, SessionWalk, testing::Range(1u, 101u));
#endif

TEST(SessionWalk, TheSameSeedGivesTheSameSession) {
  const walk::Options options;
  EXPECT_EQ(walk::describe(walk::planSession(7, options)), walk::describe(walk::planSession(7, options)));
  EXPECT_NE(walk::describe(walk::planSession(7, options)), walk::describe(walk::planSession(8, options)));
}

}  // namespace
