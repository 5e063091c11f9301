#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kMachineFolder = "/tmp/nobelsa-firebird-lock";
}

TEST(DbLockFolder, KeepsAGivenFolderElseUsesTheMachineFolder) {
    // Run in child processes so that this process's environment stays as it is.
    EXPECT_EXIT(
        {
            ::setenv("FIREBIRD_LOCK", "/somewhere/else", 1);
            nb::db::ensureLockFolder();
            std::exit(std::strcmp(std::getenv("FIREBIRD_LOCK"), "/somewhere/else") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    struct stat before {};
    const bool existed = ::stat(kMachineFolder, &before) == 0;
    EXPECT_EXIT(
        {
            ::unsetenv("FIREBIRD_LOCK");
            nb::db::ensureLockFolder();
            nb::db::ensureLockFolder();  // again: no harm
            const char* env = std::getenv("FIREBIRD_LOCK");
            struct stat st {};
            if (!env || std::strcmp(env, kMachineFolder) != 0) std::exit(1);
            if (::stat(kMachineFolder, &st) != 0 || !S_ISDIR(st.st_mode)) std::exit(2);
            // Created here: open to every user of the machine.
            if (!existed && (st.st_mode & 0777) != 0777) std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (!existed) ::rmdir(kMachineFolder);
}
