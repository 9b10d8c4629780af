// The device tests run as a process on a simulated board: when started
// plainly, this program starts itself again under `tavrin-sim run` with a
// fresh root, and removes that root when the tests are done.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim_test_support.h"

int main(int argc, char **argv) {
    if (std::getenv("TAVRIN_SIM_ROOT") == nullptr) {
        sim_test::TempRoot root;
        std::vector<std::string> args = {sim_test::tool_path(), "run", "--root",
                                         root.path(),           "--",  "/proc/self/exe"};
        args[5] = argv[0];
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        std::vector<char *> raw;
        for (std::string &a : args)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            execv(raw[0], raw.data());
            std::perror("cannot start tavrin-sim");
            _exit(127);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
