// Memory that cannot be had, wherever the calculator thread asks for it: the
// host's critical box "Critical Error #1" / "Out of memory", then the end of the
// process with an ordinary exit code. The allocator of this program refuses every
// request above a limit the test sets, as a capped address space would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "tests/support/dialogue_steps.h"
#include "tests/support/headless.h"
#include "tests/support/temp_folder.h"

namespace {
std::atomic<size_t> largest_granted{std::numeric_limits<size_t>::max()};
std::atomic<int> refused{0};
}  // namespace

void* operator new(size_t size) {
    if (size > largest_granted.load(std::memory_order_relaxed)) {
        refused.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
// Every operator new above comes from malloc, so free is the matching release;
// GCC cannot see that the global operators were replaced.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr size_t LIMIT_BYTES = 64u << 20;

// Lifts the limit again when the test is done, whatever happened.
struct Limit {
    explicit Limit(size_t bytes) { largest_granted = bytes; }
    ~Limit() { largest_granted = std::numeric_limits<size_t>::max(); }
};

TEST(OutOfMemory, ATableLineOfGigabytesEndsInTheCriticalBox) {
    support::TempFolder folder{"memory"};
    {
        // Four gigabytes of zeros without a line end: sparse, so it costs no disk.
        const int fd = ::open(folder.file("zeros.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
        ::close(fd);
    }
    support::HeadlessRun run(folder.path());
    run.start();
    ASSERT_TRUE(run.wait_idle());
    ASSERT_TRUE(support::type_and_wait(run, "50"));
    ASSERT_TRUE(support::type_and_wait(run, "290"));
    {
        Limit limit(LIMIT_BYTES);
        // The first line of the table never ends: its text outgrows the limit.
        ASSERT_TRUE(support::type_and_wait(run, "zeros.txt", 60000));
    }
    EXPECT_GE(refused.load(), 1);
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(run.exit_code(), 0);
    const auto boxes = run.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Critical Error #1");
    EXPECT_EQ(boxes[0].second, "Out of memory");
    for (int i = 0; i < 1000 && !run.thread_finished(); ++i) usleep(1000);
    EXPECT_TRUE(run.thread_finished());
}

}  // namespace
