#include "playback/heardclock.h"

#include <gtest/gtest.h>

using namespace listra;

namespace {
constexpr std::int64_t ms = 1000000;
constexpr double block = 0.020; // seconds per block
}

TEST(HeardClock, BlocksAreHeardEndToEndWhereTheServerSaysTheLineEnds)
{
    HeardClock clock(0.023);
    // Without word from the server: one device buffer after rendering.
    EXPECT_EQ(clock.blockRendered(1000 * ms, block), 1023 * ms);

    // The server asks for five blocks at once, then says the last frame waits 150 ms.
    HeardClock server(0.023);
    for (int k = 0; k < 5; ++k)
        (void)server.blockRendered(1000 * ms, block);
    server.serverReported(1001 * ms, 0.150);
    // The line ends at 1100 ms; the server puts that end at 1151 ms.
    EXPECT_EQ(server.blockRendered(1020 * ms, block), 1151 * ms);
    EXPECT_EQ(server.blockRendered(1020 * ms, block), 1171 * ms);
    // A figure taken just before a block arrived (one block short) is outvoted by the others.
    server.serverReported(1030 * ms, 0.161 - block);
    server.serverReported(1031 * ms, 0.160);
    EXPECT_EQ(server.blockRendered(1040 * ms, block), 1191 * ms);

    // Rendering resumes after everything has been heard: the line starts again at once, and
    // what the server said moves with it until it says otherwise.
    const std::int64_t later = 5000 * ms;
    const std::int64_t heard = server.blockRendered(later, block);
    EXPECT_GE(heard, later);
    EXPECT_LE(heard, later + 151 * ms);
    server.serverReported(later + 1 * ms, std::nullopt);
    EXPECT_EQ(server.blockRendered(later + 20 * ms, block), later + 43 * ms);
}
