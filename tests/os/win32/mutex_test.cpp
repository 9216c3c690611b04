/*
 * Checks Win32 mutexes across a fork, between two handles in one process, and without a name.
 * CreateMutexA returns a handle whether it makes the mutex or finds an existing one, so the tests
 * read GetLastError right afterwards to tell the two cases apart. Ownership is then probed with
 * short waits from another process or thread, because the owner's own wait would succeed at once.
 */
#include "os/win32/mutex.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "os/win32/errors.h"
#include "os/win32/thread.h"

namespace {

// The pid separates runs side by side and the counter separates calls within a run, giving for
// example "orx test shared 4711-2".
std::string UniqueName(const char* what) {
    static int counter = 0;
    return std::string("orx test ") + what + " " + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

TEST(Mutex, SecondProcessSeesItUntilTheFirstDies) {
    // Built before the fork so that both processes hold the same string; made afterwards, it would
    // carry two different pids.
    std::string name = UniqueName("instance");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The first instance: takes the mutex and lives until it is killed.
        HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
        char ok = h && GetLastError() == ERROR_SUCCESS ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 instead of blocking if the child
    // dies before writing.
    close(ready[1]);
    char ok = 0;
    // Waiting for the byte also fixes the order: the child has made its attempt before the parent
    // makes its own.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    EXPECT_EQ(ok, 1);

    // The second instance finds it, gets a handle, and no ownership.
    HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(second, nullptr);
    // 183 is ERROR_ALREADY_EXISTS. The TRUE passed for initial ownership has no effect then, so
    // the wait below times out.
    EXPECT_EQ(GetLastError(), 183u);
    EXPECT_EQ(WaitForSingleObject(second, 20), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(second);

    // A crash of the first gives the name up.
    kill(first, SIGKILL);
    int status;
    // kill only sends the signal; reaping the child makes sure it is gone before the name is tried
    // again.
    ASSERT_EQ(waitpid(first, &status, 0), first);
    HANDLE third = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Creation took the mutex once and this wait takes it again, so two releases succeed and the
    // third fails.
    EXPECT_EQ(WaitForSingleObject(third, 0), WAIT_OBJECT_0);  // owned already: counts up
    EXPECT_TRUE(ReleaseMutex(third));
    EXPECT_TRUE(ReleaseMutex(third));
    EXPECT_FALSE(ReleaseMutex(third));
    EXPECT_TRUE(CloseHandle(third));
}

TEST(Mutex, SameProcessSharesOneObjectPerName) {
    std::string name = UniqueName("shared");
    HANDLE a = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE b = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(a, b);

    // Taken through a, tested through b: the timeout in the other thread shows that both handles
    // lead to one object.
    ASSERT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    DWORD otherResult = 0;
    std::thread other([&] { otherResult = WaitForSingleObject(b, 10); });
    other.join();
    EXPECT_EQ(otherResult, WAIT_TIMEOUT);
    std::thread waiter([&] {
        otherResult = WaitForSingleObject(b, INFINITE);
        ReleaseMutex(b);
    });
    EXPECT_TRUE(ReleaseMutex(b));  // any handle of the owner's thread releases it
    waiter.join();
    EXPECT_EQ(otherResult, WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    // All handles closed: the name is free again.
    HANDLE c = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(c);
}

TEST(Mutex, UnnamedMutexesAreSeparate) {
    HANDLE a = CreateMutexA(nullptr, TRUE, nullptr);
    HANDLE b = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD result = 0;
    std::thread other([&] {
        result = WaitForSingleObject(a, 0);
        // A failure on b overwrites the timeout stored for a, so the single check after the join
        // covers both mutexes.
        if (WaitForSingleObject(b, 0) == WAIT_OBJECT_0) ReleaseMutex(b);
        else result = WAIT_FAILED;
    });
    other.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(a));
    CloseHandle(a);
    CloseHandle(b);
}

}  // namespace
